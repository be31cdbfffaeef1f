// The caller's line, what every system shares (caller_line.h): the queue of the screen's bytes,
// telnet through libtelnet, the break byte and the cut; the system's side is the line's port.
#include "door/caller_line.h"

#include <libtelnet.h>

#include <algorithm>
#include <cstring>

namespace door {

namespace {

constexpr uint8_t kCtrlC = 0x03;
// A caller who sends without end must not keep the host from its frames: reads per call.
constexpr int kMaxReads = 16;
constexpr size_t kCompactAfter = 64 * 1024;

// No option of our own: libtelnet's answers to the caller's requests are dropped in OnTelnet.
const telnet_telopt_t kNoOptions[] = {{-1, 0, 0}};

}  // namespace

CallerLine::~CallerLine() {
  if (telnet_ != nullptr) telnet_free(telnet_);
}

bool CallerLine::Open(LineKind kind, int fd, std::string& problem) {
  kind_ = kind;
  if (!port_.Open(kind, fd, problem, gone_)) return false;
  if (kind == LineKind::kTelnet) {
    written_ = SequenceWatch(/*telnet=*/true);
    telnet_ = telnet_init(kNoOptions, &CallerLine::OnTelnet, 0, this);
    if (telnet_ == nullptr) {
      problem = "no memory for the telnet protocol";
      return false;
    }
  }
  return true;
}

void CallerLine::KeepInput(std::string& keys) {
  keys_ = &keys;
  if (kind_ == LineKind::kTerminal) port_.ReadTerminalKeys();
}

CallerLine::Input CallerLine::ReadInput() {
  Input input;
  if (!port_.HasInput()) return input;
  for (int i = 0; i < kMaxReads; ++i) {
    char bytes[512];
    size_t n = 0;
    const PortResult result = port_.Read(bytes, sizeof bytes, n);
    if (result == PortResult::kInterrupted) continue;
    if (result == PortResult::kWouldBlock) break;
    if (result == PortResult::kGone) {
      input.gone = true;  // the end of input, a reset or a line error (EIO)
      break;
    }
    if (telnet_ != nullptr) {
      // libtelnet takes what follows a subnegotiation longer than its buffer for data, which
      // would make an 03h inside the command a break. No terminal sends one that long: the
      // caller is taken to be gone before those bytes reach it.
      if (!subnegotiations_.Take(bytes, n)) {
        input.gone = true;
        break;
      }
      telnet_recv(telnet_, bytes, n);
    } else {
      if (std::memchr(bytes, kCtrlC, n) != nullptr) breakByte_ = true;
      if (keys_ != nullptr) keys_->append(bytes, n);
    }
  }
  input.breakByte = breakByte_;
  breakByte_ = false;
  return input;
}

bool SubnegotiationWatch::Take(const char* bytes, size_t count) {
  constexpr uint8_t kIac = 0xFF, kSb = 0xFA, kSe = 0xF0, kWill = 0xFB, kDont = 0xFE;
  // The command byte after an IAC.
  const auto command = [&](uint8_t byte) {
    state_ = byte == kSb                      ? State::kSubnegotiation
             : byte >= kWill && byte <= kDont ? State::kOption
                                              : State::kData;
    length_ = 0;
  };
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = static_cast<uint8_t>(bytes[i]);
    switch (state_) {
      case State::kData:
        if (byte == kIac) state_ = State::kIac;
        break;
      case State::kIac:
        command(byte);
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSubnegotiation:
        if (byte == kIac) {
          state_ = State::kSubnegotiationIac;
        } else if (++length_ > kMaxLength) {
          return false;
        }
        break;
      case State::kSubnegotiationIac:
        // IAC IAC is a data FFh of the command; IAC SE ends it, and any other command ends it
        // as well, as libtelnet reads it.
        if (byte == kIac) {
          state_ = State::kSubnegotiation;
          if (++length_ > kMaxLength) return false;
        } else if (byte == kSe) {
          state_ = State::kData;
        } else {
          command(byte);
        }
        break;
    }
  }
  return true;
}

void CallerLine::DropInput() {
  if (kind_ == LineKind::kTerminal && !port_.HasInput()) {
    port_.DropTerminalInput();
    return;
  }
  // An end of input found here is found again by the host's next poll.
  ReadInput();
}

void CallerLine::OnTelnet(telnet_t*, telnet_event_t* event, void* self) {
  CallerLine& line = *static_cast<CallerLine*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      if (std::memchr(event->data.buffer, kCtrlC, event->data.size) != nullptr)
        line.breakByte_ = true;
      if (line.keys_ != nullptr) line.keys_->append(event->data.buffer, event->data.size);
      break;

    case TELNET_EV_SEND:
      if (line.queueing_) line.pending_.append(event->data.buffer, event->data.size);
      break;
    default:
      break;
  }
}

void CallerLine::Queue(std::string_view bytes) {
  if (sent_ == pending_.size()) {
    pending_.clear();
    sent_ = 0;
  } else if (sent_ > kCompactAfter) {
    pending_.erase(0, sent_);
    sent_ = 0;
  }
  if (telnet_ == nullptr) {
    pending_.append(bytes);
    return;
  }
  queueing_ = true;
  telnet_send(telnet_, bytes.data(), bytes.size());
  queueing_ = false;
}

CallerLine::Written CallerLine::WriteSome(size_t limit, size_t& written) {
  written = 0;
  size_t size = std::min(limit, Pending());
  if (size == 0) return Written::kSome;
  const PortResult result = port_.Write(pending_.data() + sent_, size, written);
  if (result == PortResult::kInterrupted) return Written::kSome;
  if (result == PortResult::kWouldBlock) return Written::kWouldBlock;
  // EPIPE, ECONNRESET, EIO: nobody is left to show it to
  if (result == PortResult::kGone || written == 0) return Written::kGone;
  for (size_t i = 0; i < written; ++i) written_.Take(static_cast<uint8_t>(pending_[sent_ + i]));
  sent_ += written;
  return Written::kSome;
}

size_t CallerLine::Cut(bool utf8) {
  SequenceWatch at = written_;
  size_t keep = sent_;
  while (keep < pending_.size() && !at.Between() && !at.InString())
    at.Take(static_cast<uint8_t>(pending_[keep++]));
  // The rest of a UTF-8 character: at most three bytes after its first.
  const size_t characterEnd = std::min(pending_.size(), keep + 3);
  while (utf8 && at.Between() && keep < characterEnd && (pending_[keep] & 0xC0) == 0x80) ++keep;
  const size_t dropped = pending_.size() - keep;
  pending_.resize(keep);
  if (at.InString()) pending_ += "\x1b\\";
  return dropped;
}

void SequenceWatch::Take(uint8_t byte) {
  constexpr uint8_t kIac = 0xFF, kEsc = 0x1B;
  if (telnet_ && byte == kIac) {
    halfIac_ = !halfIac_;
    if (halfIac_) return;  // the first of the two
  }
  switch (state_) {
    case State::kGround:
      if (byte == kEsc) state_ = State::kEsc;
      break;
    case State::kEsc:
      state_ = byte == '[' ? State::kCsi
               : byte == 'P' || byte == ']' || byte == '_' || byte == '^' || byte == 'X'
                   ? State::kString
                   : State::kGround;
      break;
    case State::kCsi:
      // An Esc inside a sequence cancels it and starts another, as terminals read it.
      if (byte == kEsc) state_ = State::kEsc;
      if (byte >= 0x40 && byte <= 0x7E) state_ = State::kGround;
      break;
    case State::kString:
      if (byte == kEsc) state_ = State::kStringEsc;
      break;
    case State::kStringEsc:
      state_ = byte == '\\' ? State::kGround : byte == kEsc ? State::kStringEsc : State::kString;
      break;
  }
}

}  // namespace door
