#include "engine/data/XmlNode.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/data/TXmlNode.h"
#include "engine/util/Log.h"

namespace {
// Elements and text are content; comments, declarations and unknown markup are not.
bool IsContent(const TiXmlNode* node)
{
    return node && (node->Type() == TiXmlNode::TINYXML_ELEMENT || node->Type() == TiXmlNode::TINYXML_TEXT);
}

// Deeper trees than this are not converted: the element image reader refuses them.
constexpr int kMaxConvertDepth = TXmlNode::kMaxDepth - 1;

// The deepest nesting of elements in an XML text, counted in one linear pass
// that reads markup as TinyXML does: comments, CDATA sections, declarations
// and other "<!" or "<?" markup hold no elements, a start tag ends at the
// first '>' outside a quoted value, and only '<' followed by a letter, '_' or
// a byte of a multi-byte character opens an element. The count stops once it
// passes `limit`.
int NestingDepth(const std::string& text, int limit)
{
    const size_t n = text.size();
    int depth = 0, deepest = 0;
    size_t i = 0;
    auto skipPast = [&](const char* end, size_t from) {
        size_t at = text.find(end, from);
        return at == std::string::npos ? n : at + std::strlen(end);
    };
    while ((i = text.find('<', i)) != std::string::npos) {
        const unsigned char next = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipPast("-->", i + 4);
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipPast("]]>", i + 9);
        } else if (next == '/') {
            depth = depth > 0 ? depth - 1 : 0;
            i = skipPast(">", i + 2);
        } else if (next != '_' && next < 127 && !std::isalpha(next)) {
            i = skipPast(">", i + 1);
        } else {
            char quote = 0;
            size_t j = i + 1;
            for (; j < n; ++j) {
                const char c = text[j];
                if (quote)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (j < n && text[j - 1] != '/') {
                deepest = std::max(deepest, ++depth);
                if (deepest > limit)
                    return deepest;
            }
            i = j + 1;
        }
    }
    return deepest;
}

// TinyXML steps over a UTF-8 sequence by the length its lead byte announces,
// even when the text ends inside it, and then reads on past the terminator.
// Three more zero bytes keep every such step inside the buffer. A text nested
// deeper than the conversion keeps is refused before TinyXML reads it: its
// recursive reading grows with the square of the depth (seconds for a few
// ten thousand levels). False, with one line on standard error, when refused.
bool ParsePadded(TiXmlDocument& document, std::string text, const std::string& where)
{
    if (NestingDepth(text, kMaxConvertDepth) > kMaxConvertDepth) {
        LogError("xml: %s: elements nested deeper than %d levels; read as empty", where.c_str(), kMaxConvertDepth);
        return false;
    }
    text.append(4, '\0');
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return true;
}

// What TinyXML's own file reader does before parsing: the text ends at its
// first zero byte, and CR LF or a lone CR becomes LF.
std::string NormaliseFileText(const std::string& raw)
{
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size() && raw[i] != '\0'; ++i) {
        if (raw[i] != '\r') {
            text.push_back(raw[i]);
            continue;
        }
        text.push_back('\n');
        if (i + 1 < raw.size() && raw[i + 1] == '\n')
            ++i;
    }
    return text;
}

const TiXmlNode* NextContent(const TiXmlNode* node)
{
    while (node && !IsContent(node))
        node = node->NextSibling();
    return node;
}

// Whether a script text printed as plain XML text would read back changed:
// TinyXML condenses white space (runs, tabs, line breaks, the ends) when it
// reads plain text, but keeps a CDATA section as it stands. A text holding
// the CDATA end marker stays plain (it cannot be put in a section).
bool NeedsCdata(const std::string& text)
{
    if (text.find("]]>") != std::string::npos)
        return false;
    if (!text.empty() && (text.front() == ' ' || text.back() == ' '))
        return true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f' || (c == ' ' && i > 0 && text[i - 1] == ' '))
            return true;
    }
    return false;
}

bool IsText(const TiXmlNode* node) { return node && node->Type() == TiXmlNode::TINYXML_TEXT; }

} // namespace

XmlNode::XmlNode()
    : ownsDocument(true), ownsElement(true), document(new TiXmlDocument()), element(new TiXmlElement("ROOT"))
{
}

XmlNode::XmlNode(TiXmlElement* wrapped) : element(wrapped) {}

XmlNode::XmlNode(const std::string& name) : ownsElement(true), element(new TiXmlElement(name)) {}

XmlNode::~XmlNode()
{
    iterated.clear();
    added.clear();
    if (ownsDocument)
        delete document;
    if (ownsElement)
        delete element;
}

void XmlNode::ResetDocument()
{
    RestartChildren();
    if (ownsDocument)
        delete document;
    document = new TiXmlDocument();
    ownsDocument = true;
    documentMode = true;
    readWithBom = false;
}

bool XmlNode::LoadFile(const std::string& path)
{
    ResetDocument();
    // A folder opens on this system but measures as a huge length, which
    // TinyXML would try to allocate: only a regular file is a document.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    readWithBom = raw.size() >= 3 && static_cast<unsigned char>(raw[0]) == 0xEF &&
                  static_cast<unsigned char>(raw[1]) == 0xBB && static_cast<unsigned char>(raw[2]) == 0xBF;
    // Descriptions are UTF-8 text: character references such as "&#233;" must
    // become UTF-8 bytes, not TinyXML's legacy single bytes.
    if (!ParsePadded(*document, NormaliseFileText(raw), path))
        return false;
    const bool ok = !document->Error();
    if (ok)
        return true;
    // A document that failed to parse is read as empty, not as the part before
    // the error; an empty file is an empty description, not an error.
    const bool empty = document->ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY;
    if (!empty)
        LogError("xml: %s:%d:%d: %s", path.c_str(), document->ErrorRow(), document->ErrorCol(), document->ErrorDesc());
    document->Clear();
    return empty;
}

bool XmlNode::Parse(const std::string& text)
{
    ResetDocument();
    readWithBom = text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
                  static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF;
    if (!ParsePadded(*document, text, "text"))
        return false;
    if (!document->Error())
        return true;
    const bool empty = document->ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY;
    if (!empty)
        LogError("xml: text:%d:%d: %s", document->ErrorRow(), document->ErrorCol(), document->ErrorDesc());
    document->Clear();
    return empty;
}

TiXmlNode* XmlNode::Parent() const
{
    if (documentMode)
        return document;
    return element;
}

bool XmlNode::NextChild(XmlNode** out)
{
    *out = nullptr;
    TiXmlNode* parent = Parent();
    TiXmlNode* next = nullptr;
    if (parent)
        next = restartChildren ? parent->FirstChild() : (childCursor ? childCursor->NextSibling() : nullptr);
    restartChildren = false;
    next = const_cast<TiXmlNode*>(NextContent(next));
    if (!next || IsText(next)) {
        RestartChildren();
        return false;
    }
    childCursor = next;
    iterated.push_back(std::make_unique<XmlNode>(next->ToElement()));
    *out = iterated.back().get();
    return true;
}

void XmlNode::RestartChildren()
{
    iterated.clear();
    childCursor = nullptr;
    restartChildren = true;
}

XmlNode* XmlNode::Find(const std::string& tag, const std::string& attribute, const std::string& value)
{
    RestartChildren();
    TiXmlNode* root = Parent();
    if (!root)
        return nullptr;
    // Depth-first in document order without recursion: descend first, then
    // the next sibling, then climb back up.
    TiXmlNode* node = root->FirstChild();
    while (node) {
        TiXmlElement* e = node->ToElement();
        if (e && e->ValueStr() == tag) {
            const char* v = e->Attribute(attribute.c_str());
            if (v && value == v) {
                iterated.push_back(std::make_unique<XmlNode>(e));
                return iterated.back().get();
            }
        }
        if (node->FirstChild()) {
            node = node->FirstChild();
            continue;
        }
        while (node && node != root && !node->NextSibling())
            node = node->Parent();
        node = (node && node != root) ? node->NextSibling() : nullptr;
    }
    return nullptr;
}

bool XmlNode::NextAttribute(std::string& name, std::string& value)
{
    if (documentMode || !element)
        return false;
    attributeCursor = restartAttributes ? element->FirstAttribute() : (attributeCursor ? attributeCursor->Next() : nullptr);
    restartAttributes = false;
    if (!attributeCursor)
        return false;
    name = attributeCursor->Name();
    value = attributeCursor->Value();
    return true;
}

std::string XmlNode::GetAttribute(const std::string& name) const
{
    if (!element)
        return std::string();
    const char* v = element->Attribute(name.c_str());
    return v ? std::string(v) : std::string();
}

std::string XmlNode::GetName() const
{
    if (documentMode)
        return document ? document->ValueStr() : std::string();
    return element ? element->ValueStr() : std::string();
}

std::string XmlNode::GetText() const
{
    TiXmlNode* parent = Parent();
    const TiXmlNode* first = parent ? NextContent(parent->FirstChild()) : nullptr;
    return IsText(first) ? first->ValueStr() : std::string();
}

bool XmlNode::HasChildElements() const
{
    TiXmlNode* parent = Parent();
    const TiXmlNode* first = parent ? NextContent(parent->FirstChild()) : nullptr;
    return first && !IsText(first);
}

void XmlNode::SetName(const std::string& name)
{
    documentMode = false;
    if (element)
        element->SetValue(name);
}

// TinyXML cannot hold an attribute without a name: with one present, adding any
// other attribute trips its internal consistency check.
static bool UsableAttributeName(const std::string& name)
{
    if (!name.empty() && name[0] != '\0')
        return true;
    LogError("xml: attribute without a name ignored");
    return false;
}

void XmlNode::SetAttribute(const std::string& name, const std::string& value)
{
    documentMode = false;
    if (element && UsableAttributeName(name))
        element->SetAttribute(name.c_str(), value.c_str());
}

void XmlNode::SetIntAttribute(const std::string& name, int value)
{
    documentMode = false;
    if (element && UsableAttributeName(name))
        element->SetAttribute(name.c_str(), value);
}

XmlNode* XmlNode::AddChild(const std::string& name)
{
    TiXmlNode* parent = element;
    if (documentMode) {
        if (!document) {
            document = new TiXmlDocument();
            ownsDocument = true;
        }
        parent = document;
    }
    if (!parent)
        return nullptr;
    TiXmlNode* linked = parent->LinkEndChild(new TiXmlElement(name));
    added.push_back(std::make_unique<XmlNode>(linked->ToElement()));
    return added.back().get();
}

void XmlNode::AddText(const std::string& text)
{
    if (text.empty())
        return;
    TiXmlNode* parent = Parent();
    if (parent)
        parent->LinkEndChild(new TiXmlText(text));
}

void XmlNode::DeleteChild(XmlNode* child)
{
    if (!child)
        return;
    for (auto* list : {&iterated, &added}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if (it->get() != child)
                continue;
            TiXmlElement* e = child->element;
            list->erase(it);
            if (e && e->Parent())
                e->Parent()->RemoveChild(e);
            return;
        }
    }
}

void XmlNode::CopyFrom(const XmlNode& other)
{
    SetName(other.GetName());
    if (!other.documentMode && other.element) {
        for (const TiXmlAttribute* a = other.element->FirstAttribute(); a; a = a->Next())
            SetAttribute(a->Name(), a->Value());
    }
    TiXmlNode* source = other.Parent();
    if (!source)
        return;
    for (const TiXmlNode* n = NextContent(source->FirstChild()); n; n = NextContent(n->NextSibling())) {
        if (IsText(n)) {
            AddText(n->ValueStr());
            continue;
        }
        XmlNode from(const_cast<TiXmlElement*>(n->ToElement()));
        AddChild(n->ValueStr())->CopyFrom(from);
    }
}

std::string XmlNode::PrintToString() const
{
    TiXmlPrinter printer;
    if (documentMode && document) {
        document->Accept(&printer);
    } else if (element) {
        TiXmlDocument copy;
        copy.InsertEndChild(*element);
        copy.Accept(&printer);
    }
    std::string text = readWithBom ? std::string("\xEF\xBB\xBF") : std::string();
    return text + printer.CStr();
}

void XmlNode::ToBinary(TXmlNode& target) { ToBinaryAt(target, 0); }

void XmlNode::ToBinaryAt(TXmlNode& target, int depth)
{
    std::string name, value;
    if (!documentMode) {
        ResetAttributes();
        while (NextAttribute(name, value))
            target.AddAttribute(name, value);
    }
    if (!HasChildElements()) {
        if (GetName() == "SCRIPT")
            target.AddContent(GetText());
        return;
    }
    ConvertChildren(target, depth);
}

bool XmlNode::ConvertChildren(TXmlNode& target, int depth)
{
    if (depth >= kMaxConvertDepth) {
        LogError("xml: elements nested deeper than %d levels are not converted", kMaxConvertDepth);
        return false;
    }
    XmlNode* child;
    while (NextChild(&child)) {
        TXmlNode* into = target.AddChild(child->GetName());
        if (into)
            child->ToBinaryAt(*into, depth + 1);
    }
    return true;
}

void XmlNode::FromBinary(TXmlNode& source)
{
    documentMode = false;
    if (!element) {
        element = new TiXmlElement("");
        ownsElement = true;
    }
    CopyImageInto(source, *element);
}

void XmlNode::CopyImageInto(TXmlNode& source, TiXmlElement& into)
{
    // TinyXML keeps names as C strings (a crafted image may hide a NUL in one):
    // everything goes in as C strings, so two names never differ only behind a NUL.
    into.SetValue(source.GetName().c_str());
    const bool script = source.IsName("SCRIPT");
    std::string name, value;
    source.ResetAttributes();
    while (source.NextAttribute(name, value)) {
        if (script && name == "content") {
            auto* text = new TiXmlText(value.c_str());
            text->SetCDATA(NeedsCdata(value));
            into.LinkEndChild(text);
        } else if (!name.empty() && name[0] != '\0') {
            into.SetAttribute(name.c_str(), value.c_str());
        }
    }
    source.ResetAttributes();
    TXmlNode* child;
    // Images are at most TXmlNode::kMaxDepth deep, so the recursion is bounded.
    while (source.NextChild(&child)) {
        auto* childElement = new TiXmlElement(child->GetName().c_str());
        into.LinkEndChild(childElement);
        CopyImageInto(*child, *childElement);
    }
}
