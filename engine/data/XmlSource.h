#pragma once
#include <cstdint>
#include <string>

class TXmlNode;

// Loading a description by name, and the two seams through which the asset
// manager takes part.
//
// LoadXmlNode(name, node):
//  1. every '/' of the name becomes '\';
//  2. when a packed-image source is installed and returns bytes for the name,
//     the node reads them in place (borrowed: the source keeps them alive as
//     long as it is installed);
//  3. otherwise the loose file "assets\\" + name, as ".xmla" (the name cut before
//     its first ".xml", plus ".xmla") when that opens, wrapped as a root "file";
//  4. otherwise the ".xml" file parsed with TinyXML and converted into a root
//     "file" owned by the node. A missing file gives an empty root "file".
void LoadXmlNode(const std::string& name, TXmlNode& node);

// The asset manager's packed descriptions: returns the bytes of the complete
// element image for a description name (backslash separators, as LoadXmlNode
// passes it) and its size, or null when it has no image for the name. The
// bytes must stay valid while the source is installed.
using TXmlImageSource = const void* (*)(const std::string& name, uint32_t& size);
// Installs the source (null removes it); the asset manager does this as it
// starts and removes it as it is released.
void SetXmlImageSource(TXmlImageSource source);
TXmlImageSource GetXmlImageSource();

// The asset path hook: applied to every loose description path before it is
// opened (the asset manager's ResolveAssetPath). Null, the default, leaves the
// path as it is. Whatever the hook returns, backslashes are then read as
// folder separators on this system.
using TAssetPathHook = std::string (*)(const std::string& path);
void SetXmlAssetPathHook(TAssetPathHook hook);

// A path as the file system here takes it: every '\' becomes '/' and runs of
// separators collapse ("assets\\a\b.xml" -> "assets/a/b.xml").
std::string NativeFilePath(const std::string& path);

// Converts the loose XML file at `path` (opened as given) into the complete
// image of a root "file" in `out`; a missing or unparsable file gives the image
// of an empty "file" (and a message when it exists but does not parse). The
// asset manager's loose-description cache is filled with this.
void ConvertXmlFile(const std::string& path, TXmlNode& out);
