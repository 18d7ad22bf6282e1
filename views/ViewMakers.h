#pragma once

class CQuest;
class CView;
class TXmlNode;

// The makers of the brick, balance-scale and frogs views, listed by the
// quest's view factory. Until those views are built the puzzle-view base
// stands in for them, with one line on standard error per kind.
CView* MakeBrickGameView(TXmlNode& definition, CQuest* quest);
CView* MakeWeighterView(TXmlNode& definition, CQuest* quest);
CView* MakeFrogsView(TXmlNode& definition, CQuest* quest);
