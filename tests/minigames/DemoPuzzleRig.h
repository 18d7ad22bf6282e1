#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "tests/views/PuzzleTestSupport.h"

// An edit of a puzzle's demo definition and a piece of the line the puzzle
// then writes to standard error.
struct SBadEdit {
    const char *from, *to, *said;
};

// A puzzle of the gallery on its demo data: the picture folder
// quests/quest_start/<view>/ (with its subfolders) and the listed files copied
// into the sandbox, and the view definition of its fragment
// scripts/demo/puzzles/<slot>.xml, which a test may edit as text before the
// quest's view factory makes it.
struct TDemoPuzzleRig : TPuzzleRig {
    TDemoPuzzleRig(const std::string& slot, const std::string& viewName, std::initializer_list<const char*> files = {})
        : view(viewName)
    {
        CopyPictures("quests/quest_start/" + view + "/", files);
        const std::string fragment = ReadFileBytes(SourceDir() / "scripts/demo/puzzles" / (slot + ".xml"));
        const size_t open = fragment.find('<', fragment.find("<PUZZLE") + 1);
        const size_t close = fragment.rfind("</PUZZLE>");
        definition = fragment.substr(open, close - open);
    }

    // Another view of the demo data: the element of that tag and view name in
    // a description file under data/assets, over its picture folder.
    TDemoPuzzleRig(const std::string& file, const std::string& tag, const std::string& viewName,
                   const std::string& folder)
        : view(viewName)
    {
        CopyPictures(folder, {});
        const std::string text = ReadFileBytes(SourceDir() / "data/assets" / file);
        const size_t open = text.find("<" + tag + " name=\"" + view + "\"");
        const size_t close = text.find("</" + tag + ">", open);
        if (open != std::string::npos && close != std::string::npos)
            definition = text.substr(open, close + tag.size() + 3 - open);
    }

    // The definition with every occurrence of a text replaced.
    std::string Edited(const std::string& from, const std::string& to) const
    {
        std::string text = definition;
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    }

    // The view of the definition (or of another text), made by the quest's factory.
    template <class T>
    T* Make()
    {
        return Make<T>(definition);
    }
    template <class T>
    T* Make(const std::string& text)
    {
        TXmlNode root("file");
        ParseXml(text, root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        return element ? SafeCast<T>(quest->CreateView(*element)) : nullptr;
    }

    // For each edit: the puzzle of the edited definition, made by start and
    // played by play, says its line on standard error and comes through.
    template <class T>
    void ExpectSaid(const std::vector<SBadEdit>& edits, const std::function<T*(const std::string&)>& start,
                    const std::function<void(T&)>& play)
    {
        for (const SBadEdit& edit : edits) {
            testing::internal::CaptureStderr();
            T* game = start(Edited(edit.from, edit.to));
            if (game)
                play(*game);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(game, nullptr) << edit.to;
            EXPECT_NE(said.find(edit.said), std::string::npos) << edit.to << "\n" << said;
        }
    }

    std::string view;
    std::string definition;

private:
    // The picture folder (with its subfolders) and the files into the
    // sandbox; the folder's pictures become the view's.
    void CopyPictures(const std::string& folder, std::initializer_list<const char*> files)
    {
        const std::filesystem::path assets = SourceDir() / "data/assets";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(assets / folder))
            if (entry.is_regular_file())
                CopyAsset(entry.path().lexically_relative(assets).string());
        for (const char* file : files)
            CopyAsset(file);
        quest->AddAsset(view, render.manager->GetLayers(folder));
    }
};

// A puzzle view answers the class test along its chain and names its kind.
template <class T>
void ExpectPuzzleView(T* game, const std::string& kind)
{
    ASSERT_NE(game, nullptr);
    for (const void* id : {T::ClassId(), CMiniGame::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(game->IsKindOf(id)) << kind;
    EXPECT_EQ(game->GetKind(), kind);
}
