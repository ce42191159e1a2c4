#include <vendaris/machines/terminal/terminal.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <vendaris/machines/terminal/internal/machine.h>
#include <vendaris/machines/terminal/internal/signal_list.h>
#include <vendaris/machines/terminal/internal/write_all.h>

namespace vp::platform {

using terminal::WriteAll;

// ---- the run --------------------------------------------------------------

namespace {

// What the end of the session says of pastes that were cut.
std::string PasteCutLine(const machines::PasteCuts& cuts) {
  const std::string longest = std::to_string(cuts.longest) + " characters";
  const std::string kept = std::to_string(cuts.longest_kept);
  if (cuts.pastes == 1) return "a paste of " + longest + " was cut after its first " + kept;
  return std::to_string(cuts.pastes) + " pastes were cut; the longest, of " + longest +
         ", after its first " + kept;
}

// Holds back every signal that ends a session while the end runs: once the
// machine's handlers are gone, a second one (a hang-up sends SIGHUP again to
// the whole foreground group when the shell in front of it goes) would end
// the process half way through on_end, with a recording not closed. What
// came meanwhile takes its course once the end is done.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const terminal::HandledSignal& h : terminal::HandledSignals())
      if (h.role == terminal::SignalRole::kEnd) sigaddset(&ending, h.signo);
    pthread_sigmask(SIG_BLOCK, &ending, &before_);
  }
  ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

int terminal::Machine::Run(const std::function<int(Platform&)>& program) {
  auto fail = [&](const std::string& why) {
    WriteAll(STDERR_FILENO, settings.program_name + ": " + why + "\n");
  };
  if (std::string why = TerminalMachine::CheckTerminal(); !why.empty()) {
    fail(why);
    return TerminalMachine::kExitUsage;
  }
  if (std::string why = terminal::CursesSession::PrepareLocale(glyphs); !why.empty()) {
    fail(why);
    return TerminalMachine::kExitUsage;
  }
  presenter.SetGlyphs(glyphs);
  if (std::string why = Open(); !why.empty()) {
    fail(why);
    return TerminalMachine::kExitUsage;
  }
  int code = 0;
  int end_signal = 0;
  bool heap_overflow = false;
  std::string internal_error;
  Platform pc = platform();
  try {
    code = program(pc);
  } catch (const ProgramExit& e) {
    code = e.code;
  } catch (const terminal::SessionEnd& e) {
    end_signal = e.signo;
  } catch (const std::bad_alloc&) {
    heap_overflow = true;
    code = TerminalMachine::kExitHeapOverflow;
  } catch (const std::exception& e) {
    internal_error = e.what();
    code = TerminalMachine::kExitInternalError;
  } catch (...) {
    internal_error = "an exception of unknown type";
    code = TerminalMachine::kExitInternalError;
  }
  // Short delays still owed at a normal end are waited out, as the PC waited
  // them before the program ended.
  if (end_signal == 0 && !heap_overflow && internal_error.empty()) {
    try {
      Settle();
    } catch (const terminal::SessionEnd& e) {
      end_signal = e.signo;
    }
  }
  const bool shown_on_screen = !session.alternate_screen();
  // Ended while stopped in the background: writing could stop it again.
  const bool background = session.suspended() && !terminal::InForeground();
  std::optional<EndingSignalsHeld> held(std::in_place);
  Close();

  // The unit's own text output, seen again on the normal screen (a terminal
  // without an alternate screen shows it already, in the last frame).
  std::string out =
      shown_on_screen || background ? std::string() : terminal::TranscriptText(crt, glyphs);
  if (heap_overflow) out += "Runtime error 203: heap overflow.\n";
  WriteAll(STDOUT_FILENO, out);
  if (!internal_error.empty()) fail("internal error: " + internal_error);
  if (const machines::PasteCuts cuts = input.TakePasteCuts(); cuts.pastes > 0)
    fail(PasteCutLine(cuts));
  if (settings.on_end) settings.on_end();
  if (end_signal != 0) {
    signal(end_signal, SIG_DFL);
    raise(end_signal);  // pending until the mask is put back
  }
  held.reset();
  return end_signal != 0 ? 128 + end_signal : code;
}

// ---- the public face ------------------------------------------------------

TerminalMachine::TerminalMachine(TerminalSettings settings, PrinterBios& printer)
    : impl_(std::make_unique<terminal::Machine>(std::move(settings), printer)) {}

TerminalMachine::TerminalMachine(TerminalSettings settings)
    : no_printer_(std::make_unique<NoPrinter>()),
      impl_(std::make_unique<terminal::Machine>(std::move(settings), *no_printer_)) {}

TerminalMachine::~TerminalMachine() = default;

Platform TerminalMachine::platform() { return impl_->platform(); }
ScreenUnit& TerminalMachine::crt() { return impl_->crt; }
VideoAdapter& TerminalMachine::video() { return impl_->video; }
Dos& TerminalMachine::dos() { return impl_->dos; }
const TerminalSettings& TerminalMachine::settings() const { return impl_->settings; }

std::string TerminalMachine::CheckTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return "needs a terminal: standard input and output must be a terminal";
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0') return "needs a terminal: TERM is not set";
  if (std::string_view(term) == "dumb") return "needs a full-screen terminal, and TERM is dumb";
  return {};
}

int TerminalMachine::Run(const std::function<int(Platform&)>& program) {
  // The signal handlers and the terminal's modes are the process's: a second
  // machine running beside the first would take them from under it.
  static std::atomic<bool> running{false};
  if (running.exchange(true))
    throw std::logic_error(
        "TerminalMachine::Run: another terminal machine is already running in this process; "
        "only one can run at a time");
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag = false; }
  } done{running};
  return impl_->Run(program);
}

}  // namespace vp::platform
