// Loading one large description (about 4000 elements) from its binary element
// image against parsing its XML text with TinyXML, both in memory and through
// LoadXmlNode from loose files. Each load walks every element and attribute, as
// a description reader does.
//
// The cases run interleaved in random order over several repetitions (unless
// the command line says otherwise), so that a change of machine load during
// the run falls on every case alike; the summary gives the ratio of the
// median CPU times of each pair, and its spread over the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "tools/bench/BenchRatio.h"

namespace {
// 500 models, each with a few attributes and keyframe children: 4001 elements.
std::string MakeDescription()
{
    std::string xml = "<ANIMATOR name=\"big\">\n";
    char line[256];
    for (int i = 0; i < 500; ++i) {
        std::snprintf(line, sizeof line,
                      "  <MODEL type=\"sprite\" name=\"model_%d\" texture=\"props/item_%d\" x=\"%d\" y=\"%d\" "
                      "layer=\"%d\" alpha=\"0.75\">\n",
                      i, i, i * 3, i * 2, i % 7);
        xml += line;
        for (int k = 0; k < 6; ++k) {
            std::snprintf(line, sizeof line, "    <KEY t=\"%d.25\" v=\"%d\" ease=\"in_out\"/>\n", k, i + k);
            xml += line;
        }
        xml += "    <SCRIPT>function OnClick() PlaySound(\"tick\") end</SCRIPT>\n  </MODEL>\n";
    }
    return xml + "</ANIMATOR>\n";
}

std::vector<uint8_t> MakeImage(const std::string& xml)
{
    XmlNode document;
    document.Parse(xml);
    TXmlNode root("file");
    document.ToBinary(root);
    return root.GetImage();
}

const std::string& Description()
{
    static const std::string xml = MakeDescription();
    return xml;
}

const std::vector<uint8_t>& Image()
{
    static const std::vector<uint8_t> image = MakeImage(Description());
    return image;
}

// Every element and attribute of an image tree, plus the look-ups a reader makes.
size_t WalkImage(TXmlNode& node)
{
    size_t seen = node.GetAttribute("name").size() + node.GetAttribute("x").size();
    std::string n, v;
    while (node.NextAttribute(n, v))
        seen += v.size();
    TXmlNode* child;
    while (node.NextChild(&child))
        seen += 1 + WalkImage(*child);
    return seen;
}

size_t WalkWrapper(XmlNode& node)
{
    size_t seen = node.GetAttribute("name").size() + node.GetAttribute("x").size();
    std::string n, v;
    while (node.NextAttribute(n, v))
        seen += v.size();
    XmlNode* child;
    while (node.NextChild(&child))
        seen += 1 + WalkWrapper(*child);
    return seen;
}

void ImageInMemory(benchmark::State& state)
{
    const std::vector<uint8_t>& image = Image();
    for (auto _ : state) {
        TXmlNode root;
        root.Attach(image.data(), static_cast<uint32_t>(image.size()));
        benchmark::DoNotOptimize(WalkImage(root));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
}
BENCHMARK(ImageInMemory)->Unit(benchmark::kMicrosecond);

// Making the tree readable, without walking it: checking the image against parsing the text.
void ImageAttachOnly(benchmark::State& state)
{
    const std::vector<uint8_t>& image = Image();
    for (auto _ : state) {
        TXmlNode root;
        root.Attach(image.data(), static_cast<uint32_t>(image.size()));
        benchmark::DoNotOptimize(root.GetTotal());
    }
}
BENCHMARK(ImageAttachOnly)->Unit(benchmark::kMicrosecond);

void TinyXmlParseOnly(benchmark::State& state)
{
    const std::string& xml = Description();
    for (auto _ : state) {
        XmlNode document;
        benchmark::DoNotOptimize(document.Parse(xml));
    }
}
BENCHMARK(TinyXmlParseOnly)->Unit(benchmark::kMicrosecond);

void TinyXmlInMemory(benchmark::State& state)
{
    const std::string& xml = Description();
    for (auto _ : state) {
        XmlNode document;
        document.Parse(xml);
        benchmark::DoNotOptimize(WalkWrapper(document));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(xml.size()));
}
BENCHMARK(TinyXmlInMemory)->Unit(benchmark::kMicrosecond);

// LoadXmlNode from a loose ".xmla" file against a loose ".xml" file (parsed and converted).
struct TLooseFiles {
    TLooseFiles()
    {
        folder = std::filesystem::temp_directory_path() / "qm-bench-xmlload";
        std::filesystem::create_directories(folder / "assets");
        std::filesystem::current_path(folder);
        const std::vector<uint8_t>& image = Image();
        uint32_t headerSize = 19;   // root "file"
        Write("assets/packed.xmla", image.data() + headerSize, image.size() - headerSize);
        Write("assets/text.xml", Description().data(), Description().size());
    }
    ~TLooseFiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static void Write(const char* path, const void* bytes, size_t count)
    {
        FILE* f = std::fopen(path, "wb");
        std::fwrite(bytes, 1, count, f);
        std::fclose(f);
    }
    std::filesystem::path folder;
};

TLooseFiles& Files()
{
    static TLooseFiles files;
    return files;
}

void LoadXmlNodeRawFile(benchmark::State& state)
{
    Files();
    for (auto _ : state) {
        TXmlNode root;
        LoadXmlNode("packed.xml", root);
        benchmark::DoNotOptimize(WalkImage(root));
    }
}
BENCHMARK(LoadXmlNodeRawFile)->Unit(benchmark::kMicrosecond);

void LoadXmlNodeXmlFile(benchmark::State& state)
{
    Files();
    for (auto _ : state) {
        TXmlNode root;
        LoadXmlNode("text.xml", root);
        benchmark::DoNotOptimize(WalkImage(root));
    }
}
BENCHMARK(LoadXmlNodeXmlFile)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Interleaved repetitions unless the caller chose.
    TRatioReporter reporter;
    if (!InitInterleaved(argc, argv, reporter))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    reporter.GetOutputStream().flush();
    std::printf("\nCPU-time ratios, TinyXML / element image (goal >= 10x for loading):\n");
    reporter.PrintRatio("parse vs attach", "TinyXmlParseOnly", "ImageAttachOnly");
    reporter.PrintRatio("load and walk in memory", "TinyXmlInMemory", "ImageInMemory");
    reporter.PrintRatio("LoadXmlNode .xml vs .xmla file, with walk", "LoadXmlNodeXmlFile", "LoadXmlNodeRawFile");
    benchmark::Shutdown();
    return 0;
}
