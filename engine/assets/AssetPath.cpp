#include "engine/assets/AssetPath.h"

#include <filesystem>
#include <system_error>

#include "engine/data/XmlSource.h"
#include "engine/util/StringUtil.h"

namespace fs = std::filesystem;

namespace {

// The entry of a folder whose name equals part ignoring ASCII case, or "".
std::string FindIgnoringCase(const fs::path& folder, const std::string& part)
{
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    if (ec)
        return "";
    const std::string wanted = ToLowerAscii(part);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return "";
        std::string name = it->path().filename().string();
        if (ToLowerAscii(name) == wanted)
            return name;
    }
    return "";
}

} // namespace

std::string ResolveAssetPath(const std::string& path)
{
    std::string normal = NativeFilePath(path);
    std::error_code ec;
    if (normal.empty() || fs::exists(normal, ec))
        return normal;
    // Walk the components, keeping each that exists and looking up the others
    // ignoring case; give up at the first that exists in no spelling.
    fs::path resolved;
    for (const fs::path& part : fs::path(normal)) {
        fs::path next = resolved / part;
        if (part == "/" || part == "." || part == ".." || fs::exists(next, ec)) {
            resolved = std::move(next);
            continue;
        }
        std::string match = FindIgnoringCase(resolved, part.string());
        if (match.empty())
            return normal;
        resolved /= match;
    }
    return resolved.string();
}

std::string ToIndexKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key)
        if (c == '/')
            c = '\\';
    return key;
}
