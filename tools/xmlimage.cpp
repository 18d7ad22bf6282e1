// Converts loose XML descriptions into their binary element images and prints
// images back as XML. Fixtures, seed corpora and the archive packer use it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/SBinary.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"

namespace {
const char* const kUsage =
    "usage: xmlimage image IN.xml OUT        the complete element image (root \"file\")\n"
    "       xmlimage xmla IN.xml OUT.xmla    the root's content only (loose \".xmla\" form)\n"
    "       xmlimage print [--xmla|--image] IN\n"
    "                                        prints an image as XML; a name ending in\n"
    "                                        \".xmla\" is read as root content\n";

bool WriteFile(const std::string& path, const uint8_t* bytes, size_t count)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "xmlimage: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = count == 0 || std::fwrite(bytes, 1, count, file) == count;
    // fclose stands before ok so that the file is closed after a failed write too. Its own result
    // counts because buffered bytes may reach the disk only now.
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "xmlimage: error writing %s\n", path.c_str());
    return ok;
}

// The XML is read into an XmlNode tree, copied below a binary root and written as that root's
// image. The root is named "file" because Print looks for that name to leave the wrapper out
// again.
int Convert(const std::string& in, const std::string& out, bool contentOnly)
{
    XmlNode document;
    if (!document.LoadFile(in)) {
        std::fprintf(stderr, "xmlimage: cannot read %s as XML\n", in.c_str());
        return 1;
    }
    TXmlNode root("file");
    document.ToBinary(root);
    std::vector<uint8_t> image = root.GetImage();
    if (image.empty())
        return 1;
    // The image starts with the root's header and the content follows, so skipping the header
    // leaves the loose form. Print reads that form back through WrapContent, and the complete form
    // through Attach.
    size_t skip = contentOnly ? root.GetSize() : 0;   // the header view's size is the header size
    return WriteFile(out, image.data() + skip, image.size() - skip) ? 0 : 1;
}

bool EndsWith(const std::string& s, const char* tail)
{
    // The length test must come first: for "a" and ".xmla" the subtraction 1 - 5 would wrap round
    // to a huge position, and compare would throw.
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

int Print(const std::string& in, bool asContent)
{
    SBinary bytes;
    if (!bytes.LoadFromFile(in, false)) {
        std::fprintf(stderr, "xmlimage: cannot open %s\n", in.c_str());
        return 1;
    }
    TXmlNode root;
    if (asContent)
        root.WrapContent(bytes.GetData(), bytes.GetSize());
    else
        root.Attach(bytes.GetData(), bytes.GetSize());
    if (!root.IsValid())
        return 1;
    std::string name, value;
    // A root "file" without attributes is the document itself: print its elements.
    if (root.IsName("file") && !root.NextAttribute(name, value)) {
        // Each child is printed on its own, in order, so an image made by Convert gives back its
        // elements without the added root. A "file" root with an attribute is printed whole below,
        // as dropping it would lose the attribute.
        TXmlNode* child;
        while (root.NextChild(&child)) {
            XmlNode element;
            element.FromBinary(*child);
            std::fputs(element.PrintToString().c_str(), stdout);
        }
        return 0;
    }
    XmlNode element;
    element.FromBinary(root);
    std::fputs(element.PrintToString().c_str(), stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && (args[0] == "image" || args[0] == "xmla"))
        return Convert(args[1], args[2], args[0] == "xmla");
    // Without a flag the name decides the form, and the match is case-sensitive. The flags of the
    // next case overrule the name: "print --image a.xmla" reads a complete image.
    if (args.size() == 2 && args[0] == "print")
        return Print(args[1], EndsWith(args[1], ".xmla"));
    if (args.size() == 3 && args[0] == "print" && (args[1] == "--xmla" || args[1] == "--image"))
        return Print(args[2], args[1] == "--xmla");
    std::fputs(kUsage, stderr);
    return 2;
}
