// Build tool: writes a C++ source holding files as byte arrays plus a name table.
// Usage: embed_resources OUT.cpp NAME=PATH...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
  if (argc < 2)
  {
    std::fprintf(stderr, "usage: %s OUT.cpp NAME=PATH...\n", argv[0]);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "// Generated at build time. Do not edit.\n#include \"resources/EmbeddedResources.h\"\n\nnamespace\n{\n";
  std::vector<std::pair<std::string, std::size_t>> names;
  for (int i = 2; i < argc; ++i)
  {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    if (eq == std::string::npos)
    {
      std::fprintf(stderr, "bad argument %s\n", argv[i]);
      return 2;
    }
    std::ifstream in(arg.substr(eq + 1), std::ios::binary);
    if (!in)
    {
      std::fprintf(stderr, "cannot read %s\n", arg.c_str() + eq + 1);
      return 1;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out << "const std::uint8_t kData" << names.size() << "[] = {";
    for (std::size_t k = 0; k < bytes.size(); ++k)
      out << (k % 24 == 0 ? "\n" : "") << unsigned(bytes[k]) << ',';
    out << "0};\n";
    names.emplace_back(arg.substr(0, eq), bytes.size());
  }
  out << "const IResourceEntry kEntries[] = {\n";
  for (std::size_t k = 0; k < names.size(); ++k)
    out << "  {\"" << names[k].first << "\", kData" << k << ", " << names[k].second << "},\n";
  out << "};\n} // namespace\n\nIResourceTable EmbeddedResources() { return IResourceTable(kEntries); }\n";
  return out ? 0 : 1;
}
