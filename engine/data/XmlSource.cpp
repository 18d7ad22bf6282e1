/*
 * Finds an XML description by name and fills a node with it, trying the cheapest form first.
 * LoadXmlNode asks the installed image source, then tries the packed loose file, and parses XML
 * only when both have nothing. Loose paths go through the installed path hook and then
 * NativeFilePath before they are opened. The source and the hook are shared state, so they must be
 * installed before the first load that relies on them.
 */
#include "engine/data/XmlSource.h"

#include <atomic>
#include <cstdio>

#include "engine/data/SBinary.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/util/Log.h"
#include "engine/util/StartupTimes.h"

namespace {
// The seams the asset manager installs at start-up; read on the main thread.
std::atomic<TXmlImageSource> imageSource{nullptr};
std::atomic<TAssetPathHook> pathHook{nullptr};

std::string ResolvedPath(const std::string& path)
{
    // Loaded once, so the null test and the call use the same pointer. The hook runs before
    // NativeFilePath, so backslashes in its result are converted too.
    TAssetPathHook hook = pathHook.load();
    return NativeFilePath(hook ? hook(path) : path);
}

// "a\b.xml" -> "a\b.xmla"; a name without ".xml" simply gets ".xmla".
std::string PackedFileName(const std::string& path)
{
    size_t at = path.find(".xml");
    return (at == std::string::npos ? path : path.substr(0, at)) + ".xmla";
}
} // namespace

void SetXmlImageSource(TXmlImageSource source) { imageSource = source; }

TXmlImageSource GetXmlImageSource() { return imageSource.load(); }

void SetXmlAssetPathHook(TAssetPathHook hook) { pathHook = hook; }

std::string NativeFilePath(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\')
            c = '/';
        // Testing for an empty result guards back(); a run at the very start also collapses to one
        // '/'.
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    return out;
}

void ConvertXmlFile(const std::string& path, TXmlNode& out)
{
    XmlNode document;
    TXmlNode root("file");
    if (document.LoadFile(path))
        document.ToBinary(root);
    root.Flush();
    out.Assign(root);
}

void LoadXmlNode(const std::string& name, TXmlNode& node)
{
    TStartupScope timed(kStartupDescriptions);
    std::string key = name;
    for (char& c : key) {
        if (c == '/')
            c = '\\';
    }
    if (TXmlImageSource source = imageSource.load()) {
        uint32_t size = 0;
        if (const void* image = source(key, size)) {
            node.Attach(image, size);
            return;
        }
    }
    // Two separators follow "assets" here and NativeFilePath folds them: with no hook,
    // "ui/menu.xml" is opened as "assets/ui/menu.xmla", then as "assets/ui/menu.xml".
    std::string path = "assets\\\\" + key;
    SBinary packed;
    if (packed.LoadFromFile(ResolvedPath(PackedFileName(path)), false)) {
        node.WrapContent(packed.GetData(), packed.GetSize());
        return;
    }
    std::string xmlPath = ResolvedPath(path);
    // Opened only to report a missing file under the name the caller used; the conversion below
    // runs either way.
    if (FILE* file = std::fopen(xmlPath.c_str(), "rb"))
        std::fclose(file);
    else
        LogErrorOnce("xml: description not found: %s", name.c_str());
    ConvertXmlFile(xmlPath, node);
}
