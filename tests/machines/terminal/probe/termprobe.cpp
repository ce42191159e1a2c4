// termprobe: a small program on the terminal machine, for the end-to-end tests
// and for trying the terminal by hand. It opens its windows through the window
// package, echoes every key and every change of the mouse driver's state as a
// line of text, and acts on a few keys:
//
//   e  explode a full-screen window, then implode it; logs how long each took
//   w  a direct key wait on the screen unit (mouse actions do not end it)
//   s  an alarm box with its siren (the screen unit's speaker and key test)
//   g  the 256 glyphs and the 256 attributes; any key goes back
//   t  a line of the screen unit's own text output (seen again at the end)
//   c  show the hardware cursor at column 10, row 5 (the next key hides it)
//   r  re-centre the mouse pointer (driver function 4)
//   b  exhaust the heap (std::bad_alloc)
//   x  an exception nothing expects
//   k  a crash (SIGSEGV)
//   o  a stack overflow (endless recursion)
//   q  end through the DOS exit with the code of --exit
//
// Options: --fast, --mono, --ctrl-c-ends, --exit CODE, --pid-file PATH (the
// process id is written there once the terminal is set up), --sound
// bell|auto|on|off (where the speaker is heard), --sound-file PATH (the
// speaker as a WAV file).
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include <vendaris/drawing/drawing.h>
#include <vendaris/export/speaker_wave.h>
#include <vendaris/machines/terminal/terminal.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/windows/vendaris.h>

namespace {

using namespace vp::literals;
using vp::platform::KeyEvent;
using vp::platform::MouseStatus;
using vp::platform::Platform;

// The clock of the machine's on_speaker, in microseconds.
int64_t SteadyUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// A printer that is always ready and takes everything.
class ReadyPrinter final : public vp::platform::PrinterBios {
 public:
  uint8_t Status(uint8_t) override { return 144; }
  uint8_t Print(uint8_t, uint8_t) override { return 144; }
};

// Goes deeper until the stack runs out: the depth asked for is far more than
// any stack holds. Every frame's buffer is written and read after the call
// returns, so no frame can be left out.
[[gnu::noinline]] int Deeper(const volatile char* above, unsigned depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  frame[sizeof frame - 1] = above != nullptr ? above[0] : 0;
  if (depth == 0) return frame[0];
  return Deeper(frame, depth - 1) + frame[sizeof frame - 1];
}

class Probe {
 public:
  Probe(Platform& pc, int exit_code) : pc_(pc), w_(pc), exit_code_(exit_code) {}

  int Run() {
    pc_.crt.WriteLn();
    pc_.crt.Write("termprobe: проба терминала"_cp);
    pc_.crt.WriteLn();
    mouse_present_ = pc_.mouse.Reset() != 0;
    if (mouse_present_) pc_.mouse.HidePointer();
    last_mouse_ = pc_.mouse.Read();

    w_.SelectWindow(1);
    w_.OpenWindow(1, 1, 80, 25, 1, 15);
    vp::DrawFrame(w_, 1, 1, 80, 25, 1, 205);
    w_.PutText(3, 2, "termprobe: e взрыв, w ожидание, s сирена, g знаки, q выход"_cp);
    w_.ShowWindow();
    ShowMouse();
    Log(std::string("mouse driver: ") + (mouse_present_ ? "yes" : "no") + ", video mode " +
        std::to_string(pc_.video.video_mode));

    for (;;) {
      if (pc_.crt.KeyPressed()) {
        const KeyEvent k = ReadKey();
        Log("key " + KeyText(k));
        if (k.ch != 0) Act(k.ch);
      } else if (mouse_present_) {
        const MouseStatus m = pc_.mouse.Read();
        if (m.buttons != last_mouse_.buttons || m.x != last_mouse_.x || m.y != last_mouse_.y) {
          if (m.buttons != last_mouse_.buttons) Log("buttons " + std::to_string(m.buttons));
          last_mouse_ = m;
          ShowMouse();
        }
      }
    }
  }

 private:
  KeyEvent ReadKey() {
    KeyEvent k{pc_.crt.ReadKey(), 0};
    if (k.ch == 0) k.ext = pc_.crt.ReadKey();
    return k;
  }

  static std::string KeyText(const KeyEvent& k) {
    return k.ch == 0 ? "0 " + std::to_string(k.ext) : std::to_string(k.ch);
  }

  void Act(uint8_t ch) {
    switch (ch) {
      case 'q':
        pc_.dos.Exit(exit_code_);
        break;
      case 'e':
        Explode();
        break;
      case 'w':
        DirectWait();
        break;
      case 's':
        vp::AlarmBox(w_, 20, 12, "Сирена: нажмите клавишу"_cp);
        Log("siren ended");
        break;
      case 'g':
        Glyphs();
        break;
      case 't':
        pc_.crt.Write("termprobe: строка текста"_cp);
        pc_.crt.WriteLn();
        w_.RefreshWindow(1);
        Log("text line written");
        break;
      case 'c':
        Log("cursor at 10,5");
        pc_.crt.Window(1, 1, 80, 25);
        pc_.crt.GotoXY(10, 5);
        break;
      case 'r':
        pc_.mouse.SetPosition(319, 99);
        Log("mouse re-centred");
        break;
      case 'b':
        throw std::bad_alloc();
      case 'x':
        throw std::runtime_error("the probe was asked to fail");
      case 'k':
        raise(SIGSEGV);
        break;
      case 'o': {
        // Under a shell without a stack limit the recursion would take the
        // memory instead: a limit of 8 MiB, the usual one, first.
        constexpr rlim_t kStack = 8 << 20;
        rlimit limit{};
        if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur > kStack) {
          limit.rlim_cur = kStack;
          setrlimit(RLIMIT_STACK, &limit);
        }
        Log("deepest " + std::to_string(Deeper(nullptr, ~0U)));
        break;
      }
      case 'n': {
        // A second machine while this one runs: refused.
        vp::platform::TerminalMachine second;
        second.Run([](Platform&) { return 0; });
        Log("a second machine ran");
        break;
      }
      default:
        break;
    }
  }

  void Explode() {
    using Clock = std::chrono::steady_clock;
    w_.SelectWindow(2);
    w_.OpenWindow(1, 1, 80, 25, 3, 0);
    w_.PutText(30, 13, "Окно во весь экран"_cp);
    const auto t0 = Clock::now();
    vp::ExplodeWindow(w_, 205);
    const auto t1 = Clock::now();
    pc_.crt.Delay(300);
    const auto t2 = Clock::now();
    vp::ImplodeWindow(w_, 205);
    const auto t3 = Clock::now();
    auto ms = [](Clock::duration d) {
      return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    w_.SelectWindow(1);
    Log("explode " + ms(t1 - t0) + " ms, implode " + ms(t3 - t2) + " ms");
  }

  // A wait that reads the screen unit's keyboard directly, as the siren and
  // the document viewer do.
  void DirectWait() {
    Log("waiting for a key");
    while (!pc_.crt.KeyPressed()) {
    }
    const KeyEvent k = ReadKey();
    Log("wait ended by key " + KeyText(k));
  }

  void Glyphs() {
    w_.SelectWindow(3);
    w_.OpenWindow(1, 1, 80, 25, 0, 7);
    for (int code = 0; code < 256; ++code) {
      const auto col = static_cast<uint8_t>(3 + code % 16);
      const auto row = static_cast<uint8_t>(3 + code / 16);
      w_.PutCell(col, row, static_cast<uint8_t>(code), 0x07);
      w_.PutCell(static_cast<uint8_t>(col + 30), row, '#', static_cast<uint8_t>(code));
    }
    w_.PutText(3, 1, "glyphs"_cp);
    w_.PutText(33, 1, "attributes"_cp);
    w_.ShowWindow();
    ReadKey();
    w_.RemoveWindow();
    w_.SelectWindow(1);
    Log("glyphs shown");
  }

  void ShowMouse() {
    const std::string text = "mouse buttons " + std::to_string(last_mouse_.buttons) + " x " +
                             std::to_string(last_mouse_.x) + " y " + std::to_string(last_mouse_.y);
    w_.SelectWindow(1);
    w_.PutShowText(3, 3, Padded(text));
  }

  void Log(const std::string& line) {
    log_.push_back("#" + std::to_string(++events_) + " " + line);
    while (log_.size() > kLogRows) log_.pop_front();
    w_.SelectWindow(1);
    for (size_t i = 0; i < kLogRows; ++i)
      w_.PutShowText(3, static_cast<uint8_t>(5 + i), Padded(i < log_.size() ? log_[i] : ""));
  }

  static std::string Padded(std::string s) {
    s.resize(76, ' ');
    return s;
  }

  static constexpr size_t kLogRows = 19;
  Platform& pc_;
  vp::Vendaris w_;
  int exit_code_;
  bool mouse_present_ = false;
  MouseStatus last_mouse_{};
  std::deque<std::string> log_;
  int events_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  vp::platform::TerminalSettings settings;
  settings.program_name = "termprobe";
  int exit_code = 0;
  std::string pid_file;
  std::string sound_file;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--fast") {
      settings.fast = true;
    } else if (arg == "--mono") {
      settings.mono = true;
    } else if (arg == "--ctrl-c-ends") {
      settings.ctrl_c_ends = true;
    } else if (arg == "--exit" && i + 1 < argc) {
      exit_code = std::atoi(argv[++i]);
    } else if (arg == "--pid-file" && i + 1 < argc) {
      pid_file = argv[++i];
    } else if (arg == "--sound" && i + 1 < argc) {
      const std::string_view where = argv[++i];
      using vp::platform::SpeakerOutput;
      settings.speaker = where == "auto" ? SpeakerOutput::kAuto
                         : where == "on" ? SpeakerOutput::kSound
                         : where == "off" ? SpeakerOutput::kOff
                                          : SpeakerOutput::kBell;
    } else if (arg == "--sound-file" && i + 1 < argc) {
      sound_file = argv[++i];
    } else {
      std::fprintf(stderr, "termprobe: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  std::ofstream sound_out;
  std::unique_ptr<vp::platform::WavRecording> wav;
  if (!sound_file.empty()) {
    sound_out.open(sound_file, std::ios::binary);
    wav = std::make_unique<vp::platform::WavRecording>(sound_out, SteadyUs());
    settings.on_speaker = [&wav](int64_t at_us, uint16_t hz, int64_t until_us) {
      wav->Change(at_us, hz, until_us);
    };
    settings.on_end = [&] {
      wav->Finish(SteadyUs());
      sound_out.flush();
      vp::platform::WriteWavSizes(sound_file, wav->data_bytes());
    };
  }
  ReadyPrinter printer;
  vp::platform::TerminalMachine machine(settings, printer);
  return machine.Run([&](Platform& pc) {
    if (!pid_file.empty()) std::ofstream(pid_file) << getpid() << "\n";
    Probe probe(pc, exit_code);
    return probe.Run();
  });
}
