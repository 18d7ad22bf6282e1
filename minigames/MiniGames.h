#pragma once
// The creation functions of the twenty-eight puzzle views, one per puzzle file
// minigames/<ViewClass>.cpp; the view factory's table (quest/ViewFactoryTable.cpp)
// lists them, each under its element name. Each makes the view of a
// definition element for the quest; the caller holds the view. The puzzles
// stand below the quest, whose view factory makes them: they reach the game
// scene through its services (ui/IQuest.h), as the views do.

class CView;
class IQuest;
class TXmlNode;

CView* CreateArcimboldoView(TXmlNode& element, IQuest* quest);  // "ARCIMBOLDOVIEW", CArcimboldoView
CView* CreateElectroLampView(TXmlNode& element, IQuest* quest);  // "ELELAMPGAMEVIEW", CElectroLampView
CView* CreateLianGameView(TXmlNode& element, IQuest* quest);  // "LIANGAMEVIEW", CLianGameView
CView* CreateMiniBathView(TXmlNode& element, IQuest* quest);  // "MINIBATHVIEW", CMiniBathView
CView* CreateMiniClockView(TXmlNode& element, IQuest* quest);  // "MINICLOCKVIEW", CMiniClockView
CView* CreateMiniCogwheelView(TXmlNode& element, IQuest* quest);  // "MINICOGWHEEL", CMiniCogwheelView
CView* CreateMiniFishView(TXmlNode& element, IQuest* quest);  // "MINIFISHVIEW", CMiniFishView
CView* CreateMiniFlowerclockView(TXmlNode& element, IQuest* quest);  // "MINIFLOWERCLOCKVIEW", CMiniFlowerclockView
CView* CreateMiniFoodChainView(TXmlNode& element, IQuest* quest);  // "MINIFOODCHAIN", CMiniFoodChainView
CView* CreateMinigameDverView(TXmlNode& element, IQuest* quest);  // "MINIGAMEDVERVIEW", CMinigameDverView
CView* CreateMiniGemsView(TXmlNode& element, IQuest* quest);  // "MINIGEMSVIEW", CMiniGemsView
CView* CreateMiniGribsView(TXmlNode& element, IQuest* quest);  // "MINIGRIBS", CMiniGribsView
CView* CreateMiniKartinaView(TXmlNode& element, IQuest* quest);  // "MINIKARTINAVIEW", CMiniKartinaView
CView* CreateMiniKnightView(TXmlNode& element, IQuest* quest);  // "MINIKNIGHTVIEW", CMiniKnightView
CView* CreateMiniLianOwlView(TXmlNode& element, IQuest* quest);  // "LIANOWLGAMEVIEW", CMiniLianOwlView
CView* CreateMiniMachineView(TXmlNode& element, IQuest* quest);  // "MINIMACHINEVIEW", CMiniMachineView
CView* CreateMiniMadgong(TXmlNode& element, IQuest* quest);  // "MINI_MADGONG", CMiniMadgong
CView* CreateMiniMicroscopeView(TXmlNode& element, IQuest* quest);  // "MINIMICROSCOPEVIEW", CMiniMicroscopeView
CView* CreateMiniMorzeView(TXmlNode& element, IQuest* quest);  // "MINIMORZEVIEW", CMiniMorzeView
CView* CreateMiniPedestalView(TXmlNode& element, IQuest* quest);  // "MINIPEDESTALVIEW", CMiniPedestalView
CView* CreateMiniPiano(TXmlNode& element, IQuest* quest);  // "MINIPIANO", CMiniPiano
CView* CreateMiniPortretView(TXmlNode& element, IQuest* quest);  // "MINIPORTRET", CMiniPortretView
CView* CreateMiniRadioView(TXmlNode& element, IQuest* quest);  // "MINIRADIOVIEW", CMiniRadioView
CView* CreateMiniRostkiView(TXmlNode& element, IQuest* quest);  // "MINIGAMEROSTKIVIEW", CMiniRostkiView
CView* CreateMiniSpyGlassView(TXmlNode& element, IQuest* quest);  // "MINISPYGLASSVIEW", CMiniSpyGlassView
CView* CreateMiniTowersView(TXmlNode& element, IQuest* quest);  // "MINITOWERSVIEW", CMiniTowersView
CView* CreateMiniVaultView(TXmlNode& element, IQuest* quest);  // "MINIVAULTVIEW", CMiniVaultView
CView* CreateMiniZamok(TXmlNode& element, IQuest* quest);  // "MINIZAMOK", CMiniZamok
