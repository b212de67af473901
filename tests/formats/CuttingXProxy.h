#pragma once
// An X server that goes away at a chosen moment of a connection, every time at the same one: a display
// of its own (":N", an abstract socket) whose connections are passed on to a real server, and one of
// which is cut after so many of the server's messages (the setup answer, then replies, events and
// errors), or half-way into the next one. The cut connection reads end of file, as from a server that
// died; what its client still sends is read and dropped, so no write of the client raises SIGPIPE.
// Armed instead (ArmRequestCut), it cuts the connection whose client sends a request of a given kind,
// once so many more of its requests went to the server: a server lost in the middle of what that request
// starts, whatever the timing of events around it. Given an extension's name, it answers every client's
// question for it with "not present", as a server without it does.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CuttingXProxy
{
public:
  struct Cut
  {
    int connection = -1;  // in the order they came (-1: none is cut)
    int messages = 0;     // the server's messages passed on before the cut
    bool midMessage = false;  // and half of the next one
  };

  CuttingXProxy(const std::string& serverDisplay, Cut cut, std::string hiddenExtension = "")
    : mServer(serverDisplay.substr(1)), mCut(cut), mHidden(std::move(hiddenExtension))
  {
    for (int n = 700 + int(::getpid() % 200) * 7; n < 9000 && mListen < 0; n += 13)
    {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_un a = Address(n);
      if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), AddressLength(n)) == 0 && ::listen(fd, 8) == 0)
      {
        mListen = fd;
        mName = ":" + std::to_string(n);
      }
      else
        ::close(fd);
    }
    if (mListen >= 0)
      mThread = std::thread([this] { Run(); });
  }
  ~CuttingXProxy()
  {
    mStop = true;
    if (mThread.joinable())
      mThread.join();
    for (Link& l : mLinks)
      for (const int fd : {l.client, l.server})
        if (fd >= 0)
          ::close(fd);
    if (mListen >= 0)
      ::close(mListen);
  }
  CuttingXProxy(const CuttingXProxy&) = delete;
  CuttingXProxy& operator=(const CuttingXProxy&) = delete;

  // From now on, the first connection whose client sends a request of this major opcode is cut once that
  // request and `after` more of its requests have gone to the server (replies to them never come).
  void ArmRequestCut(int opcode, int after)
  {
    mCutOpcode = opcode;
    mCutAfter = after;
    mArmed = true;
  }
  // Runs on the proxy's thread just before each cut, while the client waits on the link (set it before
  // the client connects).
  void BeforeCut(std::function<void()> run) { mBeforeCut = std::move(run); }
  // Whether an armed cut happened.
  bool RequestCutDone() const { return mRequestCutDone; }

  bool Started() const { return mListen >= 0; }
  const std::string& Name() const { return mName; }
  // The server's messages passed on so far, per connection.
  std::vector<int> Messages()
  {
    std::lock_guard<std::mutex> lock(mLock);
    std::vector<int> n;
    for (const Link& l : mLinks)
      n.push_back(l.messages);
    return n;
  }

private:
  struct Link
  {
    int client = -1, server = -1;  // server -1: cut
    std::string fromServer;        // bytes of a message not yet passed on
    bool setupDone = false;
    int messages = 0;
    std::string fromClient;        // bytes of a request not yet passed on
    bool clientSetupDone = false;
    int untilCut = -1;             // requests still to pass before an armed cut (-1: not triggered here)
    uint16_t sequence = 0;         // of the last request passed on
    std::vector<uint16_t> hiddenQueries;  // the sequences of the questions for the hidden extension
  };

  static sockaddr_un Address(int display)
  {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
    std::memcpy(a.sun_path + 1, path.data(), path.size());  // abstract: no file is left behind
    return a;
  }
  static socklen_t AddressLength(int display)
  {
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + ("/tmp/.X11-unix/X" + std::to_string(display)).size());
  }

  static void WriteAll(int fd, const char* p, size_t n)
  {
    while (n > 0)
    {
      const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
      if (w <= 0)
        return;
      p += w;
      n -= size_t(w);
    }
  }

  // The length of the message at the front (0: not all of its header is here yet). Little-endian
  // clients only, as on this machine.
  static size_t MessageLength(const Link& l)
  {
    const auto* b = reinterpret_cast<const uint8_t*>(l.fromServer.data());
    const size_t have = l.fromServer.size();
    if (!l.setupDone)
      return have < 8 ? 0 : 8 + 4 * size_t(b[6] | b[7] << 8);
    if (have < 32)
      return 0;
    const bool sized = b[0] == 1 || (b[0] & 0x7F) == 35;  // a reply, or a generic event
    return 32 + (sized ? 4 * size_t(uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24) : 0);
  }

  // The length of the client's message at the front (0: not all of its header is here yet): the setup
  // request, then requests (a length of 0 takes the big-requests length after it).
  static size_t RequestLength(const Link& l)
  {
    const auto* b = reinterpret_cast<const uint8_t*>(l.fromClient.data());
    const size_t have = l.fromClient.size();
    const auto pad = [](size_t n) { return (n + 3) & ~size_t(3); };
    if (!l.clientSetupDone)
      return have < 12 ? 0 : 12 + pad(size_t(b[6] | b[7] << 8)) + pad(size_t(b[8] | b[9] << 8));
    if (have < 4)
      return 0;
    const size_t units = size_t(b[2] | b[3] << 8);
    if (units > 0)
      return 4 * units;
    if (have < 8)
      return 0;
    return 4 * size_t(uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24);
  }

  // Passes on whole requests, and cuts the link once an armed cut's requests went.
  void PassRequests(Link& l)
  {
    for (;;)
    {
      // A cut link drops what its client still sends.
      if (l.server < 0)
        return l.fromClient.clear();
      const size_t n = RequestLength(l);
      if (n == 0 || l.fromClient.size() < n)
        return;
      const bool request = l.clientSetupDone;
      const int opcode = uint8_t(l.fromClient[0]);
      if (request)
      {
        ++l.sequence;
        constexpr int kQueryExtension = 98;
        const auto* b = reinterpret_cast<const uint8_t*>(l.fromClient.data());
        const size_t nameLength = n >= 8 ? size_t(b[4] | b[5] << 8) : 0;
        if (opcode == kQueryExtension && !mHidden.empty() && 8 + nameLength <= n &&
            l.fromClient.compare(8, nameLength, mHidden) == 0 && nameLength == mHidden.size())
          l.hiddenQueries.push_back(l.sequence);
      }
      WriteAll(l.server, l.fromClient.data(), n);
      l.fromClient.erase(0, n);
      l.clientSetupDone = true;
      if (!request)
        continue;
      if (l.untilCut < 0 && mArmed && !mRequestCutDone && opcode == mCutOpcode)
        l.untilCut = mCutAfter + 1;
      if (l.untilCut > 0 && --l.untilCut == 0)
      {
        CutNow(l);
        mRequestCutDone = true;
      }
    }
  }

  void CutNow(Link& l)
  {
    if (mBeforeCut)
      mBeforeCut();
    if (l.client >= 0)
      ::shutdown(l.client, SHUT_WR);
    if (l.server >= 0)
      ::close(l.server);
    l.server = -1;
  }

  // Passes on whole messages, and cuts the link at its moment.
  void PassOn(Link& l, bool cutHere)
  {
    for (;;)
    {
      if (cutHere && l.messages == mCut.messages && !mCut.midMessage)
        return CutNow(l);
      const size_t n = MessageLength(l);
      if (n == 0 || l.fromServer.size() < n)
        return;
      if (cutHere && l.messages == mCut.messages)
      {
        WriteAll(l.client, l.fromServer.data(), n / 2);
        return CutNow(l);
      }
      {
        // Counted before the client can have it.
        std::lock_guard<std::mutex> lock(mLock);
        ++l.messages;
      }
      // The answer to a question for the hidden extension: not present.
      auto* b = reinterpret_cast<uint8_t*>(l.fromServer.data());
      if (l.setupDone && b[0] == 1 && !l.hiddenQueries.empty() && uint16_t(b[2] | b[3] << 8) == l.hiddenQueries.front())
      {
        l.hiddenQueries.erase(l.hiddenQueries.begin());
        for (int i = 8; i < 12; ++i)
          b[i] = 0;
      }
      WriteAll(l.client, l.fromServer.data(), n);
      l.fromServer.erase(0, n);
      l.setupDone = true;
    }
  }

  // The real server, by its abstract socket or else its file.
  int ConnectToServer() const
  {
    const int display = std::stoi(mServer);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un a = Address(display);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), AddressLength(display)) == 0)
      return fd;
    sockaddr_un f{};
    f.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + mServer;
    std::memcpy(f.sun_path, path.data(), path.size());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&f), sizeof f) == 0)
      return fd;
    ::close(fd);
    return -1;
  }

  void Accept()
  {
    const int client = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
      return;
    const int server = ConnectToServer();
    if (server < 0)
    {
      ::close(client);
      return;
    }
    std::lock_guard<std::mutex> lock(mLock);
    Link l;
    l.client = client;
    l.server = server;
    mLinks.push_back(std::move(l));
  }

  void Run()
  {
    char buf[65536];
    while (!mStop)
    {
      std::vector<pollfd> fds{{mListen, POLLIN, 0}};
      for (const Link& l : mLinks)
      {
        fds.push_back({l.client, POLLIN, 0});
        fds.push_back({l.server, POLLIN, 0});  // poll passes over -1
      }
      if (::poll(fds.data(), fds.size(), 20) < 0)
        continue;
      for (size_t j = 0; j < (fds.size() - 1) / 2; ++j)
      {
        Link& l = mLinks[j];
        const bool cutHere = int(j) == mCut.connection;
        if (cutHere && l.server >= 0 && l.messages == mCut.messages && !mCut.midMessage)
          CutNow(l);
        if (fds[1 + 2 * j].revents)
        {
          const ssize_t n = ::read(l.client, buf, sizeof buf);
          if (n > 0)
          {
            l.fromClient.append(buf, size_t(n));
            PassRequests(l);
          }
          else if (n == 0)
          {
            // The client closed its connection: so does the server's side.
            ::close(l.client);
            l.client = -1;
            if (l.server >= 0)
              ::close(l.server);
            l.server = -1;
          }
        }
        if (l.server >= 0 && fds[2 + 2 * j].revents)
        {
          const ssize_t n = ::read(l.server, buf, sizeof buf);
          if (n > 0)
          {
            l.fromServer.append(buf, size_t(n));
            PassOn(l, cutHere);
          }
          else
            CutNow(l);  // the real server went away
        }
      }
      if (fds[0].revents & POLLIN)
        Accept();
    }
  }

  std::string mServer;  // the real server's display number
  Cut mCut;
  std::string mHidden;  // an extension the clients are told is not there
  int mListen = -1;
  std::string mName;
  std::mutex mLock;
  std::vector<Link> mLinks;
  std::atomic<bool> mStop{false};
  std::atomic<bool> mArmed{false}, mRequestCutDone{false};
  std::function<void()> mBeforeCut;
  std::atomic<int> mCutOpcode{-1}, mCutAfter{0};
  std::thread mThread;
};
