/*
 * Checks reading from packed archives, first on the archive class alone with index entries added
 * by hand, then through an asset manager started in a folder of archives, loose files or both. An
 * index entry maps a key with backslashes to an offset and a size, and a range that does not fit
 * its archive must give null instead of bytes. Descriptions and dynamic objects fall back to loose
 * files, while packed picture reads do not. The archives must be in place before the manager is
 * created.
 */
#include "engine/assets/TPackedArchives.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/AssetPath.h"
#include "engine/assets/TAssetManager.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "tests/engine/assets/PackedDataFixture.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Null gets a text of its own, so a missing file cannot pass for an empty one and no string is
// built from a null pointer.
std::string Bytes(const uint8_t* p, uint32_t size) { return p ? std::string(reinterpret_cast<const char*>(p), size) : "<null>"; }

std::string Picture(TAssetManager& m, const std::string& name)
{
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> bytes = m.ReadPackedFile(name, size);
    return Bytes(bytes.get(), size);
}

// Unlike the picture buffer, these bytes are not handed over to the caller, so nothing is freed
// here.
std::string Dyn(TAssetManager& m, const std::string& name)
{
    uint32_t size = 0;
    const uint8_t* bytes = m.GetDynData(name, size);
    return Bytes(bytes, size);
}

// Gives an empty string when the tree has no VIEW child; with several, the last one counts.
std::string ViewName(const std::string& description)
{
    TXmlNode node;
    LoadXmlNode(description, node);
    TXmlNode* child = nullptr;
    std::string name;
    while (node.NextChild(&child))
        if (child->IsName("VIEW"))
            name = child->GetAttribute("name");
    return name;
}

// The folder is changed before the manager is created because asset paths are relative to it.
// Tests declare this after their data fixture, so the manager is destroyed before the fixture is.
struct TManagerIn {
    TAssetManager* manager;
    explicit TManagerIn(const std::string& folder)
    {
        fs::current_path(folder);
        manager = CreateAssetManager();
    }
    ~TManagerIn() { DestroyAssetManager(); }
};

} // namespace

TEST(TPackedArchives, EntryBeyondFirstVolumeIsReadFromTheNextAtItsOffset)
{
    TSandbox sandbox;
    std::string first(1000, '1'), second(500, '2');
    // Volumes count as one long run of bytes: offset 1200 minus the 1000 bytes of the first volume
    // is 200 in the second, where "abc" is placed.
    second.replace(200, 3, "abc");
    sandbox.Dir().Write("assets/global1.dat", first);
    sandbox.Dir().Write("assets/global2.dat", second);
    TPackedArchives archives;
    archives.Open();
    EXPECT_EQ(archives.VolumeCount(), 2);
    archives.AddIndexEntry("assets\\x.png", 1200, 100);
    // This range runs from 900 to 1100 over the end of the first volume at 1000; an entry must lie
    // within a single volume.
    archives.AddIndexEntry("assets\\straddle.png", 900, 200);
    // Starts at 450 in the second volume and would end at 550, past its 500 bytes.
    archives.AddIndexEntry("assets\\past.png", 1450, 100);
    archives.AddIndexEntry("assets\\huge.png", 10, int64_t(1) << 40);
    archives.AddIndexEntry("assets\\negative.png", -5, 3);
    uint32_t size = 0;
    auto bytes = archives.ReadPicture("assets\\x.png", size);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.get()), 3), "abc");
    for (const char* damaged : {"assets\\straddle.png", "assets\\past.png", "assets\\huge.png", "assets\\negative.png"})
        EXPECT_EQ(archives.ReadPicture(damaged, size), nullptr) << damaged;
}

TEST(TPackedArchives, DamagedArchiveEntriesGiveNull)
{
    TPackedArchives archives;
    archives.SetXmlArchive(std::vector<uint8_t>(10, 7));
    // 2 + 8 = 10 ends exactly at the end of the archive, which is still allowed.
    archives.AddIndexEntry("ok", 2, 8);
    archives.AddIndexEntry("ok", 0, 1); // listed twice: the first entry stays
    archives.AddIndexEntry("long", 5, 10);
    // Even an empty entry is refused when it starts beyond the end.
    archives.AddIndexEntry("far", 11, 0);
    // Offset plus size would overflow 64 bits here, so the range check cannot rely on a plain sum.
    archives.AddIndexEntry("wrap", 9, INT64_MAX);
    uint32_t size = 0;
    EXPECT_NE(archives.XmlData("ok", size), nullptr);
    EXPECT_EQ(size, 8u);
    for (const char* damaged : {"long", "far", "wrap", "absent"})
        EXPECT_EQ(archives.XmlData(damaged, size), nullptr) << damaged;
    // No dynamic-object archive: nothing lies inside it.
    EXPECT_EQ(archives.DynData("ok", size), nullptr);
}

TEST(TPackedArchives, KeysDifferingOnlyInCaseFallBackToTheIndexedSpelling)
{
    TPackedArchives archives;
    archives.SetXmlArchive(std::vector<uint8_t>(4, 1));
    archives.AddIndexEntry("Views\\Hall.xml", 0, 4);
    EXPECT_NE(archives.FindEntry("Views\\Hall.xml"), nullptr);
    EXPECT_EQ(archives.FindEntry("views\\hall.xml"), archives.FindEntry("Views\\Hall.xml"));
    // The fallback ignores only the case of letters. A slash does not match a backslash, so
    // callers must build the key first, as ToIndexKey does.
    EXPECT_EQ(archives.FindEntry("views/hall.xml"), nullptr);
}

TEST(TAssetManager, PackedArchivesServeDescriptionsDynamicObjectsAndPictures)
{
    TPackedDataFixture data;
    data.Pack();
    // Only the archives exist in the packed folder: everything must come from them.
    TManagerIn in(data.packed);
    TAssetManager& m = *in.manager;
    EXPECT_EQ(m.Archives().VolumeCount(), 4);
    EXPECT_EQ(ViewName("views/hall.xml"), "hall");
    EXPECT_EQ(ViewName("Views\\HALL.xml"), "hall");
    EXPECT_EQ(Dyn(m, "assets/dyn/rock.dyn"), "ROCK!");
    // The archive must return the same bytes as the loose source file it was packed from.
    EXPECT_EQ(Picture(m, "assets/pics/a.png"), data.Loose("assets/pics/a.png"));
    EXPECT_EQ(Picture(m, "assets\\pics\\c.png"), data.Loose("assets/pics/c.png"));
    EXPECT_EQ(Picture(m, "assets/PICS/B.png"), data.Loose("assets/pics/b.png"));
    EXPECT_EQ(m.GetImageSize("assets/pics/a.png").x, 300);
    EXPECT_EQ(m.GetImageSize("assets\\pics\\a.png").y, 200);
    EXPECT_TRUE(m.IsOverlayTexture("assets/fx/glow.png"));
    // Logo pictures stay loose, but their size is known without opening them.
    EXPECT_EQ(Picture(m, "assets/logo/start.png"), "<null>");
    EXPECT_EQ(m.GetImageSize("assets/logo/start.png").x, 640);
    EXPECT_EQ(Picture(m, "assets/pics/none.png"), "<null>");
    EXPECT_EQ(Dyn(m, "assets/dyn/none.dyn"), "<null>");
}

TEST(TAssetManager, MissingArchivesFallBackToLooseFiles)
{
    TPackedDataFixture data;
    TManagerIn in(data.src);
    TAssetManager& m = *in.manager;
    EXPECT_EQ(m.Archives().VolumeCount(), 0);
    EXPECT_EQ(ViewName("views/hall.xml"), "hall");
    // The data may spell a name in another case than the file on disk.
    EXPECT_EQ(ViewName("VIEWS/Hall.xml"), "hall");
    EXPECT_EQ(Dyn(m, "assets/dyn/rock.dyn"), "ROCK!");
    EXPECT_EQ(Dyn(m, "assets\\Dyn\\ROCK.dyn"), "ROCK!");
    // The file exists loose in this folder, yet ReadPackedFile serves archives only and gives
    // null.
    EXPECT_EQ(Picture(m, "assets/pics/a.png"), "<null>");
    EXPECT_TRUE(m.IsOverlayTexture("assets/fx/glow.png"));
    // A missing description is an empty tree, cached like any other.
    uint32_t size = 0;
    const uint8_t* none = m.GetXmlData("views\\none.xml", size);
    ASSERT_NE(none, nullptr);
    // The same pointer on the second call shows that the empty result was kept and not built
    // again.
    EXPECT_EQ(m.GetXmlData("views\\none.xml", size), none);
}

TEST(TAssetManager, DescriptionMissingFromArchiveIsReadLoose)
{
    TPackedDataFixture data;
    data.Pack();
    // Written after Pack, so the archive's index does not know this file.
    data.sandbox.Dir().Write("packed/assets/views/extra.xml", "<VIEW name=\"extra\"/>");
    TManagerIn in(data.packed);
    EXPECT_EQ(ViewName("views/extra.xml"), "extra");
}

TEST(TAssetManager, DamagedVolumeOrDynamicFileGivesNull)
{
    TPackedDataFixture data;
    data.Pack();
    // The last volume loses its tail; a loose dynamic object claims more bytes than it has.
    fs::resize_file(fs::path(data.packed) / "assets/global4.dat", 30);
    fs::remove(fs::path(data.packed) / "assets/globaldyn.dat");
    // Read as a little-endian length, the first four bytes claim 2147483647 bytes, but only two
    // follow. The literal is split because "ab" would otherwise be read as more digits of the hex
    // escape.
    data.sandbox.Dir().Write("packed/assets/dyn/bad.dyn", std::string("\xff\xff\xff\x7f" "ab", 6));
    TManagerIn in(data.packed);
    TAssetManager& m = *in.manager;
    EXPECT_EQ(Picture(m, "assets/pics/c.png"), "<null>");
    // Damage to one volume must not affect entries in the others.
    EXPECT_EQ(Picture(m, "assets/pics/b.png"), data.Loose("assets/pics/b.png"));
    EXPECT_EQ(Dyn(m, "assets/dyn/bad.dyn"), "<null>");
    // A folder under a file's name is no file (it would measure as a huge length).
    fs::create_directories(fs::path(data.packed) / "assets/dyn/folder.dyn");
    EXPECT_EQ(Dyn(m, "assets/dyn/folder.dyn"), "<null>");
}

TEST(ResolveAssetPath, NormalisesSeparatorsAndFindsOtherCase)
{
    TSandbox sandbox;
    sandbox.Dir().Write("assets/Views/Hall.XML", "x");
    EXPECT_EQ(ResolveAssetPath("assets\\\\Views\\Hall.XML"), "assets/Views/Hall.XML");
    EXPECT_EQ(ResolveAssetPath("assets/views/hall.xml"), "assets/Views/Hall.XML");
    // When nothing matches, the separators are still normalised but the case stays as given, even
    // for the folder that exists as "Views".
    EXPECT_EQ(ResolveAssetPath("assets\\VIEWS\\none.xml"), "assets/VIEWS/none.xml");
    EXPECT_EQ(ToIndexKey("assets/a/b.png"), "assets\\a\\b.png");
}
