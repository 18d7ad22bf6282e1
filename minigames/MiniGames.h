#pragma once
// The creation functions of the twenty-eight puzzle views, one per puzzle file
// minigames/<ViewClass>.cpp; the view factory's table (quest/ViewFactoryTable.cpp)
// lists them, each under its element name. Each makes the view of a
// definition element for the quest; the caller holds the view.

class CQuest;
class CView;
class TXmlNode;

CView* CreateArcimboldoView(TXmlNode& element, CQuest* quest);  // "ARCIMBOLDOVIEW", CArcimboldoView
CView* CreateElectroLampView(TXmlNode& element, CQuest* quest);  // "ELELAMPGAMEVIEW", CElectroLampView
CView* CreateLianGameView(TXmlNode& element, CQuest* quest);  // "LIANGAMEVIEW", CLianGameView
CView* CreateMiniBathView(TXmlNode& element, CQuest* quest);  // "MINIBATHVIEW", CMiniBathView
CView* CreateMiniClockView(TXmlNode& element, CQuest* quest);  // "MINICLOCKVIEW", CMiniClockView
CView* CreateMiniCogwheelView(TXmlNode& element, CQuest* quest);  // "MINICOGWHEEL", CMiniCogwheelView
CView* CreateMiniFishView(TXmlNode& element, CQuest* quest);  // "MINIFISHVIEW", CMiniFishView
CView* CreateMiniFlowerclockView(TXmlNode& element, CQuest* quest);  // "MINIFLOWERCLOCKVIEW", CMiniFlowerclockView
CView* CreateMiniFoodChainView(TXmlNode& element, CQuest* quest);  // "MINIFOODCHAIN", CMiniFoodChainView
CView* CreateMinigameDverView(TXmlNode& element, CQuest* quest);  // "MINIGAMEDVERVIEW", CMinigameDverView
CView* CreateMiniGemsView(TXmlNode& element, CQuest* quest);  // "MINIGEMSVIEW", CMiniGemsView
CView* CreateMiniGribsView(TXmlNode& element, CQuest* quest);  // "MINIGRIBS", CMiniGribsView
CView* CreateMiniKartinaView(TXmlNode& element, CQuest* quest);  // "MINIKARTINAVIEW", CMiniKartinaView
CView* CreateMiniKnightView(TXmlNode& element, CQuest* quest);  // "MINIKNIGHTVIEW", CMiniKnightView
CView* CreateMiniLianOwlView(TXmlNode& element, CQuest* quest);  // "LIANOWLGAMEVIEW", CMiniLianOwlView
CView* CreateMiniMachineView(TXmlNode& element, CQuest* quest);  // "MINIMACHINEVIEW", CMiniMachineView
CView* CreateMiniMadgong(TXmlNode& element, CQuest* quest);  // "MINI_MADGONG", CMiniMadgong
CView* CreateMiniMicroscopeView(TXmlNode& element, CQuest* quest);  // "MINIMICROSCOPEVIEW", CMiniMicroscopeView
CView* CreateMiniMorzeView(TXmlNode& element, CQuest* quest);  // "MINIMORZEVIEW", CMiniMorzeView
CView* CreateMiniPedestalView(TXmlNode& element, CQuest* quest);  // "MINIPEDESTALVIEW", CMiniPedestalView
CView* CreateMiniPiano(TXmlNode& element, CQuest* quest);  // "MINIPIANO", CMiniPiano
CView* CreateMiniPortretView(TXmlNode& element, CQuest* quest);  // "MINIPORTRET", CMiniPortretView
CView* CreateMiniRadioView(TXmlNode& element, CQuest* quest);  // "MINIRADIOVIEW", CMiniRadioView
CView* CreateMiniRostkiView(TXmlNode& element, CQuest* quest);  // "MINIGAMEROSTKIVIEW", CMiniRostkiView
CView* CreateMiniSpyGlassView(TXmlNode& element, CQuest* quest);  // "MINISPYGLASSVIEW", CMiniSpyGlassView
CView* CreateMiniTowersView(TXmlNode& element, CQuest* quest);  // "MINITOWERSVIEW", CMiniTowersView
CView* CreateMiniVaultView(TXmlNode& element, CQuest* quest);  // "MINIVAULTVIEW", CMiniVaultView
CView* CreateMiniZamok(TXmlNode& element, CQuest* quest);  // "MINIZAMOK", CMiniZamok

// The plain puzzle view standing in for a puzzle whose own view is not built
// yet, with one line on standard error per tag.
CView* MakePuzzleStandIn(const char* tag, TXmlNode& element, CQuest* quest);
