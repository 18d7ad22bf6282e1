#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/util/TSafePointer.h"

class TiXmlAttribute;
class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;
class TXmlNode;

// A thin wrapper around a TinyXML document or element: loose ".xml"
// descriptions are parsed through it and converted into element images
// (ToBinary), and the spreadsheet string table is read with it. Child wrappers
// it hands out are owned by it. Markup that is neither an element nor text
// (comments, the declaration) is never seen as a child.
//
// TinyXML condenses runs of white space in text; a script that needs its line
// breaks (Lua line comments) puts its text in a CDATA section.
class XmlNode : public TSafePointerInterface<XmlNode*> {
public:
    // An empty document and a detached element "ROOT", both owned; element mode.
    XmlNode();
    // Wraps an existing element, owning nothing.
    explicit XmlNode(TiXmlElement* element);
    // A new owned element of that name.
    explicit XmlNode(const std::string& name);
    ~XmlNode() override;
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // Replace the document by a parsed file or text; document mode. False (with
    // a message for a parse error, silently for a file that does not open) on
    // failure; an empty or blank text is an empty document (true, no children).
    bool LoadFile(const std::string& path);
    bool Parse(const std::string& text);

    // The next child element of the document (document mode) or element, as a
    // wrapper owned by this one and valid until the iteration ends. At the end,
    // or at the first text child, the wrappers are deleted, iteration restarts
    // and the result is false.
    bool NextChild(XmlNode** out);
    void RestartChildren();
    // Restarts child iteration, then searches the descendants depth-first in
    // document order for the first element `tag` whose `attribute` equals
    // `value`; its wrapper (owned by this one) or null.
    XmlNode* Find(const std::string& tag, const std::string& attribute, const std::string& value);
    TiXmlElement* GetElement() const { return element; }

    // The element's attributes in order (element mode only).
    bool NextAttribute(std::string& name, std::string& value);
    void ResetAttributes() { restartAttributes = true; }
    // "" when missing.
    std::string GetAttribute(const std::string& name) const;
    // The element name; in document mode the document's value.
    std::string GetName() const;
    // The text of the first child when it is text, else "".
    std::string GetText() const;
    bool HasChildElements() const;

    // These change the element and leave document mode.
    void SetName(const std::string& name);
    void SetAttribute(const std::string& name, const std::string& value);
    void SetIntAttribute(const std::string& name, int value);
    // A new element appended to the document (document mode, creating it when
    // needed) or to the element; its wrapper is owned by this one.
    XmlNode* AddChild(const std::string& name);
    // Appends a text child unless the text is empty.
    void AddText(const std::string& text);
    // Removes the child's element from the tree and deletes its wrapper.
    void DeleteChild(XmlNode* child);
    // Copies name, attributes, and children or text of another wrapper, recursively.
    void CopyFrom(const XmlNode& other);

    // The XML text as TinyXML prints it (a copy of the element in element mode),
    // led by EF BB BF when the document was read with a UTF-8 byte-order mark.
    std::string PrintToString() const;
    // Converts the document or element into target: attributes in order, the
    // text of a SCRIPT element as its attribute "content", child elements
    // recursively (up to the first text child).
    void ToBinary(TXmlNode& target);
    // The reverse, for printing images: this wrapper's element takes the
    // source's name, attributes and children (a SCRIPT element's "content"
    // becomes its text, in a CDATA section when it holds a line break).
    void FromBinary(TXmlNode& source);

private:
    TiXmlNode* Parent() const;
    void ResetDocument();
    bool ConvertChildren(TXmlNode& target, int depth);
    void ToBinaryAt(TXmlNode& target, int depth);
    static void CopyImageInto(TXmlNode& source, TiXmlElement& into);

    const TiXmlAttribute* attributeCursor = nullptr;
    std::vector<std::unique_ptr<XmlNode>> iterated;
    std::vector<std::unique_ptr<XmlNode>> added;
    TiXmlNode* childCursor = nullptr;
    bool restartAttributes = true;
    bool restartChildren = true;
    bool documentMode = false;
    bool ownsDocument = false;
    bool ownsElement = false;
    bool readWithBom = false;
    TiXmlDocument* document = nullptr;
    TiXmlElement* element = nullptr;
};
