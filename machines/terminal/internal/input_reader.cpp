#include <vendaris/machines/terminal/internal/input_reader.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include <vendaris/machines/terminal/internal/key_decoder.h>
#include <vendaris/machines/terminal/internal/monotonic_clock.h>
#include <vendaris/machines/terminal/internal/write_all.h>
#include <vendaris/platform/keys.h>

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace vp::platform::terminal {

void InputReader::HoldForNotice(bool shown) { keys_.Withhold(shown); }

// Takes everything the terminal has, into the keyboard buffer in the order it
// came. Several typed keys from a read that the program made while polling
// for keys are a burst, handed over one at a time; a paste's text always is.
void InputReader::Drain(bool polling, int64_t since_last_look_us, bool waited) {
  std::vector<TermInput> typed;  // outside a paste, decoded together
  auto hand_typed = [&] {
    if (typed.empty()) return;
    const std::vector<DecodedKey> got = DecodeBurst(typed);
    typed.clear();
    const bool burst =
        polling && machines::BurstPacer::IsBurst(got.size(), since_last_look_us, waited);
    for (const DecodedKey& d : got) {
      if (d.suspend) {
        hooks_.suspend();
      } else if (ctrl_c_ends_ && d.key.ext == 0 && d.key.ch == keys::kCtrlC) {
        // The keys typed before it are not for the program any more.
        throw SessionEnd{SIGINT};
      } else {
        keys_.Add(d.key, burst ? machines::Arrival::kBurst : machines::Arrival::kAlone);
      }
    }
  };
  bool any = false;
  for (;;) {
    wint_t wch = 0;
    const int r = wget_wch(session_.input_window(), &wch);
    if (r == ERR) break;
    any = true;
    const int64_t now = NowUs();
    const bool in_paste = paste_.Active(now);
    if (r == KEY_CODE_YES) {
      const int code = static_cast<int>(wch);
      if (code == KEY_MOUSE) {
        MEVENT ev{};
        // A mouse report inside pasted text is text that looks like one.
        if (getmouse(&ev) == OK && !in_paste && !keys_.withheld())
          for (const auto& report : ReportsFromCurses(ev.bstate, ev.x, ev.y))
            mouse_.Feed(report, now);
        if (in_paste) paste_.Other(now);
      } else if (code == KEY_RESIZE) {
        hand_typed();
        hooks_.check_size();
      } else if (code == session_.paste_start_code()) {
        hand_typed();
        paste_.Begin(now);
      } else if (code == session_.paste_end_code()) {
        paste_.End();
      } else if (in_paste) {
        paste_.Other(now);  // a key sequence inside pasted text is no key
      } else {
        std::string name;
        if (code > KEY_MAX && code < kFallbackCodeBase) {
          const char* n = keyname(code);
          if (n != nullptr) name = n;
        }
        typed.push_back(TermInput::Key(code, std::move(name)));
      }
    } else if (in_paste) {
      if (const auto ch = paste_.Char(static_cast<char32_t>(wch), now))
        for (const DecodedKey& d : DecodeOne(TermInput::Char(*ch)))
          if (!keys_.Add(d.key, machines::Arrival::kPasted)) paste_.Refused();
    } else {
      typed.push_back(TermInput::Char(static_cast<char32_t>(wch)));
    }
  }
  hand_typed();
  // A paste cut at its limit rings the terminal's own bell, which leaves the
  // emulated screen as it is; the end of the session tells it in words.
  if (paste_.TakeCut()) WriteAll(STDOUT_FILENO, "\a");
  // A terminal that says it has input and then gives none has gone away.
  if (!any) {
    if (++empty_reads_ > 50) throw SessionEnd{SIGHUP};
    return;
  }
  empty_reads_ = 0;
}

bool InputReader::Pump(int64_t timeout_us, bool polling) {
  hooks_.service_signals();
  std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {signals_.pipe_fd(), POLLIN, 0}}};
  auto poll_for = [&fds](int64_t us) {
    timespec ts{};
    timespec* tsp = nullptr;
    if (us >= 0) {
      ts.tv_sec = static_cast<time_t>(us / 1'000'000);
      ts.tv_nsec = static_cast<long>((us % 1'000'000) * 1000);
      tsp = &ts;
    }
    return ppoll(fds.data(), fds.size(), tsp, nullptr);
  };
  // Input already there is told from input that comes during the wait: the
  // first may have been typed while the program was busy.
  const int64_t since_last_look = NowUs() - last_pump_us_;
  bool waited = false;
  int n = poll_for(0);
  if (n == 0 && timeout_us != 0) {
    n = poll_for(timeout_us);
    waited = true;
  }
  if (n < 0) {
    // Servicing the signals reads the signal pipe dry, which leaves errno at EAGAIN.
    const bool interrupted = errno == EINTR;
    if (interrupted) hooks_.service_signals();
    return interrupted;
  }
  if (fds[1].revents & POLLIN) {
    signals_.NotePending();
    hooks_.service_signals();
  }
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) throw SessionEnd{SIGHUP};
  if (fds[0].revents & POLLIN) Drain(polling, since_last_look, waited);
  last_pump_us_ = NowUs();
  return n > 0;
}

}  // namespace vp::platform::terminal
