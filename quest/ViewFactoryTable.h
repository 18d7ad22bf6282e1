#pragma once
#include <string>
#include <vector>

class IQuest;
class CView;
class TXmlNode;

// One row of the view factory: a definition's element name and the maker of
// its view; puzzle marks the twenty-eight puzzle views of minigames/, pieces
// every view whose pieces the factory settles (CView::SettlePieces): those
// and the brick puzzle of views/.
struct SViewMaker {
    const char* tag;
    CView* (*make)(TXmlNode& definition, IQuest* quest);
    bool puzzle;
    bool pieces;
};

// The row of an element name, null for a name outside the table.
const SViewMaker* FindViewMaker(const std::string& tag);
// Every row, in table order.
const SViewMaker* ViewMakers();
int ViewMakerCount();
// Builds the view of a row.
CView* MakeViewOfRow(const SViewMaker& row, TXmlNode& definition, IQuest* quest);

// A view's group: its name, then the names of the "VIEW" elements of the first
// "LINKS" of its definition (a null definition: the name alone).
std::vector<std::string> ViewGroupNames(const std::string& name, TXmlNode* definition);
