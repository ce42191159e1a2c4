// A build without sound (VP_SOUND off): no device ever opens, and the
// speaker rings the terminal's bell.
#include <vendaris/machines/terminal/internal/live_speaker.h>

namespace vp::platform::terminal {

std::unique_ptr<LiveSpeaker> LiveSpeaker::Open() { return nullptr; }

}  // namespace vp::platform::terminal
