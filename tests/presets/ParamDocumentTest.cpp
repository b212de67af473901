/*
 * Checks the XML preset-document writer and reader. It covers the exact text written, with
 * indentation, escaping and an optional Data element, round trips of names and values, how the
 * reader turns Param values into numbers, and each shape of document it refuses. Rules pair a
 * vendor with the product names they accept: the chunk rules accept only Orvalen3, and the file
 * rules also accept Orvalen2. Doc wraps a Parameter body in a full document, with a chosen product
 * name and Preset start tag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presets/ParamDocument.h"

using namespace orvalen3;

namespace {

const ParamDocumentHeader kHeader{"Vantrelo", "Orvalen3", "v3.1.0"};
const std::string_view kChunkNames[] = {"Orvalen3"};
const std::string_view kFileNames[] = {"Orvalen3", "Orvalen2"};
const ParamDocumentRules kChunkRules{"Vantrelo", kChunkNames};
const ParamDocumentRules kFileRules{"Vantrelo", kFileNames};

// The body goes inside Parameter without added line breaks, so each test sets exactly which child
// nodes Parameter has.
std::string Doc(const std::string& body, const std::string& name = "Orvalen3",
                const std::string& preset = "<Preset name=\"P\">") {
  return "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\">\n<PluginVendor>Vantrelo</PluginVendor>\n"
         "<PluginName>" + name + "</PluginName>\n<PluginVersion>v3.1.0</PluginVersion>\n" + preset +
         "<Parameter>" + body + "</Parameter></Preset></PresetXMLTree>\n";
}

}  // namespace

TEST(ParamDocument, PrintsTheDocumentShape) {
  const NamedValue params[] = {{"GUI Scale", 1.0}, {"Loudness Target Level", -23.0}, {"A&B <\"q\">", 2.0}};
  // Values are written with six decimals, and the name's special characters are escaped.
  std::string text = WriteParamDocument(kHeader, "Init", params);
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" ?>\n"
            "<PresetXMLTree version=\"1\">\n"
            "    <PluginVendor>Vantrelo</PluginVendor>\n"
            "    <PluginName>Orvalen3</PluginName>\n"
            "    <PluginVersion>v3.1.0</PluginVersion>\n"
            "    <Preset name=\"Init\">\n"
            "        <Parameter>\n"
            "            <Param name=\"GUI Scale\" val=\"1.000000\" />\n"
            "            <Param name=\"Loudness Target Level\" val=\"-23.000000\" />\n"
            // TinyXML quotes a value that holds a double quote with apostrophes.
            "            <Param name='A&amp;B &lt;&quot;q&quot;&gt;' val=\"2.000000\" />\n"
            "        </Parameter>\n"
            "    </Preset>\n"
            "</PresetXMLTree>\n");
  std::string data = "extra";
  // The Data element is written between the header elements and Preset.
  EXPECT_NE(WriteParamDocument(kHeader, "x", params, &data).find("    <Data>extra</Data>\n    <Preset"),
            std::string::npos);
}

TEST(ParamDocument, RoundTrips) {
  const NamedValue params[] = {{"A", 1.5}, {"B", -144.0}, {"C", 16726061.0}};
  // UTF-8 bytes and XML special characters in the preset name survive the round trip.
  std::string name = "N\xC3\xA4me & <1>";
  auto doc = ReadParamDocument(WriteParamDocument(kHeader, name, params), ParamDocumentSource::kChunk, kChunkRules);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->mPresetName, name);
  ASSERT_EQ(doc->mParams.size(), 3u);
  EXPECT_EQ(doc->mParams[1].mName, "B");
  EXPECT_EQ(doc->mParams[1].mValue, -144.0);
  EXPECT_EQ(doc->mParams[2].mValue, 16726061.0);
  // Without a Data element the document has no data value at all.
  EXPECT_FALSE(doc->mData);
}

TEST(ParamDocument, FileLineEndsDoNotMatter) {
  std::string lf = Doc("<Param name=\"A\" val=\"1.000000\" />\n<Param name=\"B\" val=\"2\" />");
  std::string crlf;
  // Every LF becomes CRLF, and the reader must give the same parameters for both.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  auto a = ReadParamDocument(lf, ParamDocumentSource::kFile, kFileRules);
  auto b = ReadParamDocument(crlf, ParamDocumentSource::kFile, kFileRules);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->mParams.size(), b->mParams.size());
  EXPECT_EQ(b->mParams[1].mValue, 2.0);
}

TEST(ParamDocument, ParamCases) {
  // Nine Param elements give seven parameters: the two without a usable name are dropped, and the
  // comment between Params is skipped. Values: B keeps its leading 7.5, F reads past its leading
  // space as -2.0, and nan, 1e400, x, empty and missing all become 0.
  auto doc = ReadParamDocument(
      Doc("<Param name=\"A\" />"                 // no val: 0
          "<!-- between -->"
          "<Param name=\"\" val=\"3\" />"        // empty name: left out
          "<Param val=\"3\" />"                  // no name: left out
          "<Param name=\"B\" val=\"7.5dB\" />"   // number then text
          "<Param name=\"C\" val=\"nan\" />"
          "<Param name=\"D\" val=\"1e400\" />"
          "<Param name=\"E\" val=\"x\" />"
          "<Param name=\"F\" val=\" -2\" />"
          "<Param name=\"G\" val=\"\" />"),
      ParamDocumentSource::kChunk, kChunkRules);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->mParams.size(), 7u);
  // Missing, unreadable and not finite all stand for 0.
  const double expected[] = {0.0, 7.5, 0.0, 0.0, 0.0, -2.0, 0.0};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(doc->mParams[i].mValue, expected[i]) << i;
}

// The reader's failure paths: each gives no document at all.
TEST(ParamDocument, RefusesForeignAndMalformedDocuments) {
  const std::string p = "<Param name=\"A\" val=\"1\" />";
  std::string tenThenOther;
  for (int i = 0; i < 10; ++i) tenThenOther += p;
  tenThenOther += "<Other name=\"A\" val=\"1\" />";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"not XML", "hello"},
      {"unparsable", "<PresetXMLTree><a></b></PresetXMLTree>"},
      {"other root", "<Other><PluginVendor>Vantrelo</PluginVendor></Other>"},
      {"other maker",
       "<PresetXMLTree><PluginVendor>Else</PluginVendor><PluginName>Orvalen3</PluginName><PluginVersion/>"
       "<Preset name=\"x\"><Parameter>" + p + "</Parameter></Preset></PresetXMLTree>"},
      {"maker without text",
       "<PresetXMLTree><PluginVendor/><PluginName>Orvalen3</PluginName><PluginVersion/>"
       "<Preset name=\"x\"><Parameter>" + p + "</Parameter></Preset></PresetXMLTree>"},
      {"other product", Doc(p, "Other")},
      {"previous version in a chunk", Doc(p, "Orvalen2")},
      {"product without text", Doc(p, "")},
      {"no version element",
       "<PresetXMLTree><PluginVendor>Vantrelo</PluginVendor><PluginName>Orvalen3</PluginName>"
       "<Preset name=\"x\"><Parameter>" + p + "</Parameter></Preset></PresetXMLTree>"},
      {"no Preset",
       "<PresetXMLTree><PluginVendor>Vantrelo</PluginVendor><PluginName>Orvalen3</PluginName>"
       "<PluginVersion/></PresetXMLTree>"},
      {"name not the first attribute", Doc(p, "Orvalen3", "<Preset id=\"1\" name=\"x\">")},
      {"Preset without attributes", Doc(p, "Orvalen3", "<Preset>")},
      {"no Parameter",
       "<PresetXMLTree><PluginVendor>Vantrelo</PluginVendor><PluginName>Orvalen3</PluginName>"
       "<PluginVersion/><Preset name=\"x\"></Preset></PresetXMLTree>"},
      {"Parameter starts with a comment", Doc("<!-- c -->" + p)},
      {"Parameter starts with text", Doc("text" + p)},
      {"empty Parameter", Doc("")},
      {"another element after ten Params", Doc(tenThenOther)},
  };
  // Each of these reads in chunk mode must give no document.
  for (const Case& c : cases)
    EXPECT_FALSE(ReadParamDocument(c.text, ParamDocumentSource::kChunk, kChunkRules)) << c.what;
  // A Param with twenty levels of nested elements inside it is refused as well.
  std::string deep = "<Param name=\"A\" val=\"1\">";
  for (int i = 0; i < 20; ++i) deep += "<x>";
  for (int i = 0; i < 20; ++i) deep += "</x>";
  deep += "</Param>";
  EXPECT_FALSE(ReadParamDocument(Doc(deep), ParamDocumentSource::kChunk, kChunkRules));
}

TEST(ParamDocument, FilesAcceptThePreviousVersion) {
  const std::string p = "<Param name=\"A\" val=\"1\" />";
  // File rules list Orvalen2, so it is accepted there. Orvalen1 is not listed and is refused.
  EXPECT_TRUE(ReadParamDocument(Doc(p, "Orvalen2"), ParamDocumentSource::kFile, kFileRules));
  EXPECT_FALSE(ReadParamDocument(Doc(p, "Orvalen1"), ParamDocumentSource::kFile, kFileRules));
}

TEST(ParamDocument, ReadsTheDataElement) {
  // The Data element placed before Preset is read back as the document's data.
  auto doc = ReadParamDocument(Doc("<Param name=\"A\" val=\"1\" />", "Orvalen3",
                                   "<Data>payload</Data><Preset name=\"x\">"),
                               ParamDocumentSource::kFile, kFileRules);
  ASSERT_TRUE(doc);
  ASSERT_TRUE(doc->mData);
  EXPECT_EQ(*doc->mData, "payload");
}
