/*
 * Accepts or refuses XML text in one left-to-right pass, without building a tree. CheckXmlInput
 * first refuses empty, oversized or NUL-holding text, then runs a Scanner that keeps only a
 * position and the current depth of open elements. Run dispatches on each '<' to comments, CDATA,
 * closing or opening tags, and each handler advances the position or fails. Closing tags are not
 * matched by name against their opening tags; only the depth is counted.
 */
#include "presets/XmlInputLimits.h"

namespace orvalen3 {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes from 0x80 up pass as name characters, so UTF-8 names are accepted without being decoded.
bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

class Scanner {
 public:
  Scanner(std::string_view text, int maxDepth) : mText(text), mMaxDepth(maxDepth) {}

  bool Run() {
    SkipBom();
    // A declaration is passed over only here, at the very start; a later "<?" reaches OpenTag and
    // fails, since '?' cannot start a name.
    if (StartsWith("<?xml")) {
      if (!SkipPast("?>")) return false;
    }
    bool sawRoot = false;
    while (mPos < mText.size()) {
      char c = mText[mPos];
      if (c != '<') {
        // Blanks between top-level items are allowed; text inside an element is passed over one
        // character at a time.
        if (mDepth == 0 && !IsBlank(c)) return false;  // text outside the root
        ++mPos;
        continue;
      }
      if (StartsWith("<!--")) {
        if (!SkipPast("-->")) return false;
      } else if (StartsWith("<![CDATA[")) {
        // CDATA is accepted only inside an element.
        if (mDepth == 0 || !SkipPast("]]>")) return false;
      } else if (StartsWith("</")) {
        if (!CloseTag()) return false;
      } else {
        if (mDepth == 0 && sawRoot) return false;  // a second root
        if (!OpenTag()) return false;
        sawRoot = true;
      }
    }
    // At least one root must have been seen and every element closed, so "<a>" alone fails.
    return sawRoot && mDepth == 0;
  }

 private:
  void SkipBom() {
    if (StartsWith("\xEF\xBB\xBF")) mPos += 3;
  }
  bool StartsWith(std::string_view s) const { return mText.substr(mPos, s.size()) == s; }
  bool SkipPast(std::string_view s) {
    size_t at = mText.find(s, mPos);
    if (at == std::string_view::npos) return false;
    mPos = at + s.size();
    return true;
  }
  void SkipBlanks() {
    while (mPos < mText.size() && IsBlank(mText[mPos])) ++mPos;
  }
  bool ReadName() {
    if (mPos >= mText.size() || !IsNameStart(mText[mPos])) return false;
    while (mPos < mText.size() && IsNameChar(mText[mPos])) ++mPos;
    return true;
  }

  bool OpenTag() {
    ++mPos;  // '<'
    if (!ReadName()) return false;
    for (;;) {
      // Recording the position lets the check below see a missing blank: a="1"b="2" is refused.
      size_t before = mPos;
      SkipBlanks();
      if (mPos >= mText.size()) return false;
      if (StartsWith("/>")) {
        mPos += 2;
        return true;
      }
      if (mText[mPos] == '>') {
        ++mPos;
        // Self-closing tags leave the depth unchanged; with maxDepth 16, the 17th nested open tag
        // fails.
        if (++mDepth > mMaxDepth) return false;
        return true;
      }
      if (mPos == before) return false;  // attributes are separated by blanks
      if (!ReadName()) return false;
      SkipBlanks();
      if (mPos >= mText.size() || mText[mPos] != '=') return false;
      ++mPos;
      SkipBlanks();
      if (mPos >= mText.size() || (mText[mPos] != '"' && mText[mPos] != '\'')) return false;
      char quote = mText[mPos++];
      size_t end = mText.find(quote, mPos);
      if (end == std::string_view::npos) return false;
      // A '<' inside a quoted attribute value is refused.
      if (mText.substr(mPos, end - mPos).find('<') != std::string_view::npos) return false;
      mPos = end + 1;
    }
  }

  bool CloseTag() {
    mPos += 2;
    // A closing tag with nothing open fails; its name is read but not compared.
    if (mDepth == 0 || !ReadName()) return false;
    SkipBlanks();
    if (mPos >= mText.size() || mText[mPos] != '>') return false;
    ++mPos;
    --mDepth;
    return true;
  }

  std::string_view mText;
  size_t mPos = 0;
  int mDepth = 0;
  int mMaxDepth;
};

}  // namespace

bool CheckXmlInput(std::string_view text, size_t maxBytes, int maxDepth) {
  if (text.empty() || text.size() > maxBytes) return false;
  // TinyXML stops at a NUL; a text that holds one is not a document of ours.
  if (text.find('\0') != std::string_view::npos) return false;
  return Scanner(text, maxDepth).Run();
}

}  // namespace orvalen3
