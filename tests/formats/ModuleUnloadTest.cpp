// A host that unloads one of our modules (Ardour dlcloses the VST2 module when its last instance goes)
// goes on safely: the modules are never unmapped, as our X error handlers stay in Xlib's process-wide
// chains and the first module loaded holds the trap registry every other one uses; that registry is one
// symbol the dynamic linker makes unique in the process; and no module keeps thread-local state. Read
// from the built files, then lived through with both modules.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <elf.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "TestNames.h"
#include "plugin/TempDataHome.h"
#include "formats/FormatHosts.h"
#include "formats/X11TestHost.h"

namespace
{
// The registry's name up to its layout's size.
constexpr const char* kTrapRegistry = "_ZN21kit_x11_error_trap_v17gSharedILm";

struct ModuleFacts
{
  bool read = false;
  bool nodelete = false;
  bool threadLocal = false;
  int registries = 0;        // exported symbols of that name
  int uniqueRegistries = 0;  // of them, objects the dynamic linker makes unique
};

// A value of the file at an offset, false where the file is shorter.
template <typename T>
bool At(const std::vector<char>& file, uint64_t offset, T& out)
{
  if (offset > file.size() || file.size() - offset < sizeof(T))
    return false;
  std::memcpy(&out, file.data() + offset, sizeof(T));
  return true;
}

ModuleFacts ReadModule(const std::string& path)
{
  ModuleFacts facts;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<char> file(in ? size_t(in.tellg()) : 0);
  if (!in.seekg(0).read(file.data(), std::streamsize(file.size())))
    return facts;
  Elf64_Ehdr eh;
  if (!At(file, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
    return facts;
  for (unsigned i = 0; i < eh.e_phnum; ++i)
  {
    Elf64_Phdr ph;
    if (!At(file, eh.e_phoff + uint64_t(i) * eh.e_phentsize, ph))
      return facts;
    facts.threadLocal |= ph.p_type == PT_TLS;
    if (ph.p_type != PT_DYNAMIC)
      continue;
    Elf64_Dyn dyn;
    for (uint64_t at = ph.p_offset; at < ph.p_offset + ph.p_filesz && At(file, at, dyn) && dyn.d_tag != DT_NULL;
         at += sizeof dyn)
      facts.nodelete |= dyn.d_tag == DT_FLAGS_1 && (dyn.d_un.d_val & DF_1_NODELETE);
  }
  for (unsigned i = 0; i < eh.e_shnum; ++i)
  {
    Elf64_Shdr sh, strings;
    if (!At(file, eh.e_shoff + uint64_t(i) * eh.e_shentsize, sh))
      return facts;
    if (sh.sh_type != SHT_DYNSYM || !At(file, eh.e_shoff + uint64_t(sh.sh_link) * eh.e_shentsize, strings))
      continue;
    Elf64_Sym sym;
    for (uint64_t at = sh.sh_offset; at + sizeof sym <= sh.sh_offset + sh.sh_size && At(file, at, sym);
         at += sizeof sym)
    {
      if (sym.st_shndx == SHN_UNDEF || sym.st_name >= strings.sh_size)
        continue;
      const uint64_t name = strings.sh_offset + sym.st_name;
      if (name >= file.size() || std::string(file.data() + name, strnlen(file.data() + name, file.size() - name))
                                     .rfind(kTrapRegistry, 0) != 0)
        continue;
      ++facts.registries;
      facts.uniqueRegistries += ELF64_ST_BIND(sym.st_info) == STB_GNU_UNIQUE && ELF64_ST_TYPE(sym.st_info) == STT_OBJECT;
    }
  }
  facts.read = true;
  return facts;
}

class ModuleFile : public testing::TestWithParam<const char*>
{
};

TEST_P(ModuleFile, StaysLoadedSharesTheTrapRegistryAndKeepsNoThreadLocalState)
{
  const ModuleFacts facts = ReadModule(DeliverablePath(GetParam()));
  ASSERT_TRUE(facts.read) << "not a 64-bit ELF file";
  EXPECT_TRUE(facts.nodelete) << "linked without -z nodelete: a host's dlclose unmaps handlers Xlib still calls";
  EXPECT_FALSE(facts.threadLocal) << "thread-local state in a module a host may unload";
  EXPECT_EQ(facts.registries, 1) << "the X error trap's registry is not exported";
  EXPECT_EQ(facts.uniqueRegistries, 1) << "the registry is not unique: each module would keep its own";
}

INSTANTIATE_TEST_SUITE_P(Formats, ModuleFile,
                         testing::Values("Orvalen3-vst2.so", "Orvalen3.vst3/Contents/x86_64-linux/Orvalen3.so",
                                         "Orvalen3-aax.so"),
                         [](const testing::TestParamInfo<const char*>& info) { return TestNameOf(info.param); });

// The host's handler: its own connection's errors counted, any other's passed down to the handler it
// was installed over (when it was installed over ours while an editor was open) or fatal to the child.
std::atomic<Display*> gHost{nullptr};
std::atomic<int> gHostErrors{0};
XErrorHandler gBelow = nullptr;
constexpr int kOursReachedTheHost = 9;
int HostHandler(Display* d, XErrorEvent* e)
{
  if (d == gHost.load())
  {
    ++gHostErrors;
    return 0;
  }
  if (!gBelow)
    _exit(kOursReachedTheHost);
  return gBelow(d, e);
}

struct UnloadCase
{
  const char* name;
  Format first;
  bool unloadFirst;  // the module loaded first, which made the registry (or the second)
  bool hostOverOurs; // the host installed its handler over ours while the editors were open
};

class ModuleUnload : public testing::TestWithParam<UnloadCase>
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing)";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
  }
  XvfbServer mServer;
  DataHome mHome;
};

// The child's statuses for each step that went wrong.
enum Step
{
  kFine = 0,
  kNoHost = 20,
  kNoEditor,
  kHostsErrorBeforeOpen,
  kHostsErrorAfterUnload,
  kNewConnection,
  kEditorAgain,
  kHostsErrorAtTheEnd,
};

// Both editors open, then the host unloads one module with the other's editor still open: the host's own
// errors, a new connection of its own, and the other module's editors go on. Never returns.
[[noreturn]] void RunHostThatUnloads(const UnloadCase& c, const std::string& display)
{
  EmbeddingHost host(display, 900, 500);
  if (!host.IsOpen())
    _exit(kNoHost);
  gHost = host.Dpy();
  XSetErrorHandler(HostHandler);
  const auto raiseOnHost = [&](int expected, Step step) {
    XWindowAttributes a;
    XGetWindowAttributes(host.Dpy(), 0x1FFFFFF0, &a);
    XSync(host.Dpy(), False);
    if (gHostErrors != expected)
      _exit(step);
  };
  const Format second = c.first == Format::VST2 ? Format::VST3 : Format::VST2;
  std::unique_ptr<FormatHost> loaded[] = {MakeFormatHost(c.first), MakeFormatHost(second)};
  for (std::unique_ptr<FormatHost>& f : loaded)
    if (!f->OpenEditor(host.ParentHandle()))
      _exit(kNoEditor);
  if (c.hostOverOurs)
    gBelow = XSetErrorHandler(HostHandler);
  raiseOnHost(1, kHostsErrorBeforeOpen);
  std::unique_ptr<FormatHost>& gone = loaded[c.unloadFirst ? 0 : 1];
  std::unique_ptr<FormatHost>& stays = loaded[c.unloadFirst ? 1 : 0];
  gone->CloseEditor();
  gone->DeleteInstance();
  gone.reset();
  raiseOnHost(2, kHostsErrorAfterUnload);
  // A connection of the host's own opens through Xlib's set-up, which ours stood in for.
  Display* other = XOpenDisplay(display.c_str());
  if (!other)
    _exit(kNewConnection);
  XCloseDisplay(other);
  stays->Tick();
  stays->CloseEditor();
  // Its errors (a handle that is no window) go down the chain to ours.
  stays->OpenEditor(reinterpret_cast<void*>(uintptr_t(0x1FFFFF00)));
  stays->CloseEditor();
  if (!stays->OpenEditor(host.ParentHandle()))
    _exit(kEditorAgain);
  stays->Tick();
  stays->CloseEditor();
  raiseOnHost(3, kHostsErrorAtTheEnd);
  stays->DeleteInstance();
  std::fflush(nullptr);
  _exit(kFine);
}

TEST_P(ModuleUnload, TheHostGoesOnWithTheOtherModule)
{
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    RunHostThatUnloads(GetParam(), mServer.Name());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kFine) << "the step that failed (see Step)";
}

INSTANTIATE_TEST_SUITE_P(
  Orders, ModuleUnload,
  testing::Values(UnloadCase{"VST2FirstUnloaded", Format::VST2, true, false},
                  UnloadCase{"VST2FirstVST3Unloaded", Format::VST2, false, false},
                  UnloadCase{"VST3FirstUnloaded", Format::VST3, true, false},
                  UnloadCase{"VST3FirstVST2Unloaded", Format::VST3, false, false},
                  UnloadCase{"VST2FirstUnloadedUnderTheHostsHandler", Format::VST2, true, true},
                  UnloadCase{"VST2FirstVST3UnloadedUnderTheHostsHandler", Format::VST2, false, true},
                  UnloadCase{"VST3FirstUnloadedUnderTheHostsHandler", Format::VST3, true, true},
                  UnloadCase{"VST3FirstVST2UnloadedUnderTheHostsHandler", Format::VST3, false, true}),
  [](const testing::TestParamInfo<UnloadCase>& info) { return std::string(info.param.name); });
} // namespace
