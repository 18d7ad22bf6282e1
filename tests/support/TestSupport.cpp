#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

TTempDir::TTempDir()
{
    std::random_device rd;
    for (;;) {
        path = fs::temp_directory_path() / ("qm-test-" + std::to_string(rd()));
        if (fs::create_directory(path))
            break;
    }
}

TTempDir::~TTempDir()
{
    std::error_code ec;
    fs::remove_all(path, ec);
}

fs::path TTempDir::Write(const std::string& relative, const std::string& bytes) const
{
    fs::path p = path / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

TScopedEnv::TScopedEnv(const char* n, const std::string& value) : name(n)
{
    const char* o = std::getenv(n);
    hadOld = o != nullptr;
    if (o)
        old = o;
    setenv(n, value.c_str(), 1);
}

TScopedEnv::~TScopedEnv()
{
    if (hadOld)
        setenv(name.c_str(), old.c_str(), 1);
    else
        unsetenv(name.c_str());
}

TSandbox::TSandbox() : oldCwd(fs::current_path()), xdg("XDG_DATA_HOME", (dir.Path() / "xdg").string())
{
    fs::create_directories(dir.Path() / "xdg");
    fs::current_path(dir.Path());
}

TSandbox::~TSandbox() { fs::current_path(oldCwd); }

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path SourceDir()
{
    if (const char* s = std::getenv("QM_SOURCE_DIR"))
        return s;
    return QM_SOURCE_DIR_DEFAULT;
}
