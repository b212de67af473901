#include <gtest/gtest.h>

#include <string>

#include "presets/XmlInputLimits.h"

using namespace orvalen3;

namespace {
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}
}  // namespace

TEST(XmlInputLimits, AcceptsTheSubsetWeWrite) {
  const char* ok[] = {
      "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\">\n    <PluginVendor>V</PluginVendor>\n"
      "    <Preset name=\"a &amp; b &gt; c\">\n        <Parameter>\n"
      "            <Param name=\"GUI Scale\" val=\"1.000000\" />\n        </Parameter>\n    </Preset>\n"
      "</PresetXMLTree>\n",
      "<a/>",
      "\xEF\xBB\xBF<a b='1' c=\"x>y\"><!-- </a> --><![CDATA[</a>]]></a>",
      "<a>text > more</a>  \n",
  };
  for (const char* t : ok) EXPECT_TRUE(CheckXmlInput(t)) << t;
  EXPECT_TRUE(CheckXmlInput(Nested(kMaxXmlDepth)));
}

TEST(XmlInputLimits, RefusesWhatItCannotBound) {
  const std::string bad[] = {
      "",
      Nested(kMaxXmlDepth + 1),
      Nested(100000),
      "<a><b></a>x",          // unbalanced count is still refused when open at the end
      "<a>",                  // unclosed
      "</a>",                 // close without open
      "<a b=c></a>",          // unquoted attribute
      "<a b=\"<\"></a>",      // '<' in an attribute value
      "<a b=\"1\"c=\"2\"/>",  // attributes run together
      "<!DOCTYPE a><a/>",     // no declarations besides the XML one
      "<a/><b/>",             // two roots
      "text<a/>",             // text outside the root
      "<a><!-- open</a>",     // comment without end
      "<a><?pi x?></a>",      // processing instructions
      std::string("<a>\0</a>", 8),
      "<1a/>",
  };
  for (const std::string& t : bad) EXPECT_FALSE(CheckXmlInput(t)) << t;
  EXPECT_FALSE(CheckXmlInput("<a>" + std::string(100, 'x') + "</a>", 50));
}
