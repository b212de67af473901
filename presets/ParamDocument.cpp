/*
 * Writes and reads the XML parameter document with TinyXML. WriteParamDocument builds the tree
 * top-down: the root, then the header texts, the optional Data, then Preset, Parameter and one
 * Param per value, and prints it. Every text and name goes through ValidUtf8, and every value goes
 * through FormatFixed6. ReadParamDocument works in three stages: it prepares the text by source,
 * passes it through CheckXmlInput before TinyXML sees it, then checks vendor, name, version and
 * structure in order. Any mismatch returns nullopt, so a caller gets a complete result or nothing.
 */
#include "presets/ParamDocument.h"

#include <memory>

#include <tinyxml.h>

#include "presets/CLocaleNumbers.h"
#include "presets/CodePage.h"
#include "presets/XmlInputLimits.h"

namespace orvalen3 {

namespace {

TiXmlElement* AddElement(TiXmlNode& parent, const char* name) {
  // InsertEndChild inserts a copy of the temporary element and returns the node inside the tree,
  // or null on failure, which callers treat as "stop building".
  TiXmlNode* node = parent.InsertEndChild(TiXmlElement(name));
  return node ? node->ToElement() : nullptr;
}

void AddTextElement(TiXmlNode& parent, const char* name, const std::string& text) {
  // When the element cannot be added, the text is silently dropped rather than failing the whole
  // document.
  if (TiXmlElement* e = AddElement(parent, name)) e->InsertEndChild(TiXmlText(ValidUtf8(text).c_str()));
}

// The child element named name whose text equals one of accepted.
bool HasTextElement(const TiXmlElement& root, const char* name, std::span<const std::string_view> accepted) {
  // Only the first child with this name is examined, so a later duplicate never rescues a
  // mismatch; an element with no text never matches.
  const TiXmlNode* node = root.FirstChild(name);
  const TiXmlElement* e = node ? node->ToElement() : nullptr;
  const char* text = e ? e->GetText() : nullptr;
  if (!text) return false;
  for (std::string_view a : accepted)
    if (a == text) return true;
  return false;
}

// Example: "a\r\nb\rc" becomes "a\nb\nc"; a CR followed by LF collapses to one LF because the
// index skips the LF.
std::string NormaliseLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string WriteParamDocument(const ParamDocumentHeader& header, std::string_view presetName,
                               std::span<const NamedValue> params, const std::string* data) {
  TiXmlDocument doc;
  doc.InsertEndChild(TiXmlDeclaration("1.0", "", ""));
  TiXmlElement* root = AddElement(doc, "PresetXMLTree");
  // Failure at any build step yields the empty string the header promises.
  if (!root) return {};
  root->SetAttribute("version", "1");
  AddTextElement(*root, "PluginVendor", header.mVendor);
  AddTextElement(*root, "PluginName", header.mName);
  AddTextElement(*root, "PluginVersion", header.mVersion);
  // A given but empty data string still produces a Data element, so the reader sees it as present.
  if (data) AddTextElement(*root, "Data", *data);
  TiXmlElement* preset = AddElement(*root, "Preset");
  if (!preset) return {};
  preset->SetAttribute("name", ValidUtf8(presetName).c_str());
  TiXmlElement* parameter = AddElement(*preset, "Parameter");
  if (!parameter) return {};
  for (const NamedValue& p : params) {
    auto param = std::make_unique<TiXmlElement>("Param");
    param->SetAttribute("name", ValidUtf8(p.mName).c_str());
    param->SetAttribute("val", FormatFixed6(p.mValue).c_str());
    // The parent takes the element as it is (InsertEndChild would copy it).
    parameter->LinkEndChild(param.release());
  }
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\n");
  doc.Accept(&printer);
  // The length comes from the printer's size, not from a search for the terminating NUL.
  return std::string(printer.CStr(), printer.Size());
}

std::optional<ParamDocument> ReadParamDocument(std::string_view text, ParamDocumentSource source,
                                               const ParamDocumentRules& rules) {
  // The normalised or copied text is held in owned because TinyXML parses a NUL-terminated c_str
  // that must outlive Parse.
  std::string owned = source == ParamDocumentSource::kFile ? NormaliseLineEnds(text) : std::string(text);
  // This runs before Parse so TinyXML's recursive parser never meets oversized or deeply nested
  // input.
  if (!CheckXmlInput(owned)) return std::nullopt;

  TiXmlDocument doc;
  doc.Parse(owned.c_str(), nullptr,
            source == ParamDocumentSource::kFile ? TIXML_ENCODING_LEGACY : TIXML_DEFAULT_ENCODING);
  if (doc.Error()) return std::nullopt;

  const TiXmlElement* root = doc.FirstChildElement("PresetXMLTree");
  if (!root) return std::nullopt;
  // A one-element array lets the single vendor share the same matcher as the list of accepted
  // names.
  const std::string_view vendor[] = {rules.mVendor};
  if (!HasTextElement(*root, "PluginVendor", vendor)) return std::nullopt;
  if (!HasTextElement(*root, "PluginName", rules.mAcceptedNames)) return std::nullopt;
  const TiXmlNode* version = root->FirstChild("PluginVersion");
  // PluginVersion must exist as an element, but its text is not compared.
  if (!version || !version->ToElement()) return std::nullopt;

  ParamDocument result;
  if (const TiXmlNode* dataNode = root->FirstChild("Data")) {
    // An empty Data element gives an empty string, which stays distinct from an absent one (mData
    // left empty).
    if (const TiXmlElement* e = dataNode->ToElement()) result.mData = e->GetText() ? e->GetText() : "";
  }

  const TiXmlNode* presetNode = root->FirstChild("Preset");
  const TiXmlElement* preset = presetNode ? presetNode->ToElement() : nullptr;
  if (!preset) return std::nullopt;
  const TiXmlAttribute* first = preset->FirstAttribute();
  // The name must be Preset's first attribute; a name attribute in a later position is refused.
  if (!first || std::string_view(first->Name()) != "name") return std::nullopt;
  result.mPresetName = ValidUtf8(first->Value());

  const TiXmlNode* parameterNode = preset->FirstChild("Parameter");
  if (!parameterNode || !parameterNode->ToElement()) return std::nullopt;
  const TiXmlNode* firstChild = parameterNode->FirstChild();
  // An empty Parameter, or one whose first child is text or a comment, rejects the whole document.
  if (!firstChild || !firstChild->ToElement()) return std::nullopt;

  for (const TiXmlElement* e = firstChild->ToElement(); e; e = e->NextSiblingElement()) {
    // Any sibling element other than Param rejects everything read so far; text between elements
    // is passed over by NextSiblingElement.
    if (std::string_view(e->Value()) != "Param") return std::nullopt;
    const char* name = e->Attribute("name");
    // A Param with a missing or empty name is skipped, not treated as an error.
    if (!name || !*name) continue;
    // A value that is missing or not a finite number stands for 0, which the parameter's range
    // then bounds.
    double v = 0.0;
    if (const char* val = e->Attribute("val"); val && !ParseCDouble(val, v)) v = 0.0;
    result.mParams.push_back(DocumentParam{name, v});
  }
  return result;
}

}  // namespace orvalen3
