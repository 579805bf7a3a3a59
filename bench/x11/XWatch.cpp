// xwatch: the eyes and hands of the X11 benchmark. It watches the top-level windows of an X
// display (a bare Xvfb: no window manager, so they are the root's children) and prints one line
// per event, each beginning with the CLOCK_MONOTONIC time in microseconds at which it was read:
//
//   <us> create <win> <x> <y> <w> <h> override=<0|1>
//   <us> map <win> pid=<pid> <x> <y> <w> <h> name="<name>"
//   <us> unmap <win>            <us> destroy <win>          <us> reparent <win> <parent>
//   <us> configure <win> <x> <y> <w> <h>
//   <us> name <win> "<name>"
//   <us> damage <win> <x> <y> <w> <h> server=<ms>
//   <us> expose <win> <x> <y> <w> <h> server=<ms>
//   <us> probe <win> <n> dark=<pixels> hash=<hex> at=<us>
//   <us> action <what>          <us> mark <text>            <us> error <code> <major>
//
// "expose" is the damage the server itself reports when it maps a window, the first damage
// report on the window after its map (one or more rectangles): what shows there then is whatever
// lay beneath (Qt's windows have no background), not the program's drawing, so it reads no
// probe. Other events may come between the map and it (a move of the window just shown).
//
// A probe is a rectangle of the windows of one size whose pixels are read again after every
// batch of damage that touches it: "dark" counts the pixels of text (mean of red, green and blue
// under 100), "hash" tells one content from another, "at" is the time of the batch's first
// damage on it. Commands come on standard input, one a line:
//
//   probe <w>x<h> <x> <y> <width> <height>   adds probe n (0, 1, ...) on windows of that size
//   move <x> <y>                              moves the pointer (XTEST)
//   click <x> <y> <count>                     moves there, then presses and releases button 1
//   key <keysym in hex>                       presses and releases the key (ff53 is Right)
//   mark <text>                               prints the text with the time
//
// The time of an action is taken just before its input is sent. It ends when standard input
// closes, or on SIGINT or SIGTERM.

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t stopRequested = 0;

// A damage report's level carries this bit when more rectangles of the same report follow.
constexpr uint8_t kDamageMore = 0x80;

long long NowUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

// Replies are malloc'ed by xcb and freed by the caller.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T>
Reply<T> Own(T* reply) {
  return Reply<T>(reply, &std::free);
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Intersects(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

struct Probe {
  int windowWidth = 0, windowHeight = 0;
  Rect area;
};

struct Tracked {
  Rect geometry;
  std::vector<long long> dueSince;  // per probe: the batch's first damage on it, 0 if none
};

class Watch {
 public:
  ~Watch() {
    if (c_) xcb_disconnect(c_);
  }

  bool Open() {
    int screenNumber = 0;
    c_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c_)) return Fail("cannot connect to the display");
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return Fail("no such screen");
    root_ = it.data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c_, &xcb_damage_id);
    if (!damage || !damage->present) return Fail("the display has no DAMAGE extension");
    damageEvent_ = damage->first_event;
    // The server enables the extension for a client only once it has asked for the version.
    auto version = Own(xcb_damage_query_version_reply(
        c_, xcb_damage_query_version(c_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    if (!version) return Fail("DAMAGE did not answer");
    auto xtest = Own(xcb_test_get_version_reply(c_, xcb_test_get_version(c_, 2, 2), nullptr));
    if (!xtest) return Fail("the display has no XTEST extension");
    netWmName_ = Atom("_NET_WM_NAME");
    netWmPid_ = Atom("_NET_WM_PID");
    utf8_ = Atom("UTF8_STRING");
    // Watch first, then list: a window made in between is seen twice, and added once.
    SelectSubstructure(root_);
    ListExistingWindows();
    xcb_flush(c_);
    return true;
  }

  int Fd() const { return xcb_get_file_descriptor(c_); }
  bool Broken() const { return xcb_connection_has_error(c_) != 0; }

  // Reads every event waiting, then reads the probes the batch touched.
  void Drain() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      Handle(e);
      std::free(e);
    }
    ReadDueProbes();
    Flush();
  }

  void Command(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "probe") {
      AddProbe(in);
    } else if (verb == "move") {
      int x = 0, y = 0;
      if (in >> x >> y) Move(x, y, "move");
    } else if (verb == "click") {
      int x = 0, y = 0, count = 1;
      if (in >> x >> y >> count) Click(x, y, count);
    } else if (verb == "key") {
      std::string hex;
      if (in >> hex) Key(static_cast<xcb_keysym_t>(std::strtoul(hex.c_str(), nullptr, 16)));
    } else if (verb == "mark") {
      std::string rest;
      std::getline(in, rest);
      Line(NowUs(), "mark" + rest);
    } else if (!verb.empty()) {
      std::fprintf(stderr, "xwatch: unknown command: %s\n", line.c_str());
    }
    Flush();
  }

 private:
  bool Fail(const char* why) {
    std::fprintf(stderr, "xwatch: %s\n", why);
    return false;
  }

  xcb_atom_t Atom(const char* name) {
    auto r = Own(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  void SelectSubstructure(xcb_window_t w) {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
  }

  void ListExistingWindows() {
    auto tree = Own(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      auto g = Own(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, children[i]), nullptr));
      if (g) Track(children[i], {g->x, g->y, g->width, g->height});
    }
  }

  // A damage object and name changes for each top-level. The window may be gone already: the
  // requests then fail with errors, which are printed and otherwise ignored.
  void Track(xcb_window_t w, Rect geometry) {
    if (windows_.count(w)) return;
    Tracked& t = windows_[w];
    t.geometry = geometry;
    t.dueSince.assign(probes_.size(), 0);
    xcb_damage_create(c_, xcb_generate_id(c_), w, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
  }

  std::string Property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    auto r = Own(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, type, 0, 1024), nullptr));
    if (!r || r->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
  }

  std::string Name(xcb_window_t w) {
    std::string name = Property(w, netWmName_, utf8_);
    if (name.empty()) name = Property(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
    std::string quoted = "\"";
    for (char ch : name) quoted += ch == '"' || ch == '\n' ? '\'' : ch;
    return quoted + "\"";
  }

  long Pid(xcb_window_t w) {
    auto r = Own(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, netWmPid_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return 0;
    return static_cast<long>(*static_cast<const uint32_t*>(xcb_get_property_value(r.get())));
  }

  void Handle(xcb_generic_event_t* e) {
    const long long now = NowUs();
    const uint8_t type = e->response_type & 0x7f;
    // The map's own damage follows its MapNotify at once, in one report of one or more
    // rectangles (all but the last marked "more").
    if (type == 0) {
      // An error answers a request of ours (a window gone before we watched it): it comes
      // between events without being one.
      auto* error = reinterpret_cast<xcb_generic_error_t*>(e);
      Line(now,
           "error " + std::to_string(error->error_code) + " " + std::to_string(error->major_code));
      return;
    }
    if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
      auto* ev = reinterpret_cast<xcb_damage_notify_event_t*>(e);
      if (exposing_.count(ev->drawable)) {
        if (!(ev->level & kDamageMore)) exposing_.erase(ev->drawable);
        Line(now, "expose " + Id(ev->drawable) + " " +
                      Numbers({ev->area.x, ev->area.y, ev->area.width, ev->area.height}) +
                      " server=" + std::to_string(ev->timestamp));
        return;
      }
      OnDamage(now, ev);
      return;
    }
    switch (type) {
      case XCB_CREATE_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_create_notify_event_t*>(e);
        if (ev->parent != root_) return;
        Track(ev->window, {ev->x, ev->y, ev->width, ev->height});
        Line(now, "create " + Id(ev->window) + " " +
                      Numbers({ev->x, ev->y, ev->width, ev->height}) +
                      " override=" + std::to_string(ev->override_redirect));
        return;
      }
      case XCB_MAP_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_map_notify_event_t*>(e);
        const Rect g = windows_.count(ev->window) ? windows_[ev->window].geometry : Rect{};
        Line(now, "map " + Id(ev->window) + " pid=" + std::to_string(Pid(ev->window)) + " " +
                      Numbers({g.x, g.y, g.w, g.h}) + " name=" + Name(ev->window));
        exposing_.insert(ev->window);
        return;
      }
      case XCB_UNMAP_NOTIFY: {
        const xcb_window_t w = reinterpret_cast<xcb_unmap_notify_event_t*>(e)->window;
        exposing_.erase(w);
        Line(now, "unmap " + Id(w));
        return;
      }
      case XCB_DESTROY_NOTIFY: {
        // The server frees the window's damage object with it.
        const xcb_window_t w = reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window;
        windows_.erase(w);
        exposing_.erase(w);
        Line(now, "destroy " + Id(w));
        return;
      }
      case XCB_CONFIGURE_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_configure_notify_event_t*>(e);
        auto it = windows_.find(ev->window);
        if (it == windows_.end()) return;
        const Rect g{ev->x, ev->y, ev->width, ev->height};
        const Rect& old = it->second.geometry;
        if (g.x == old.x && g.y == old.y && g.w == old.w && g.h == old.h) return;
        it->second.geometry = g;
        Line(now, "configure " + Id(ev->window) + " " + Numbers({g.x, g.y, g.w, g.h}));
        return;
      }
      case XCB_REPARENT_NOTIFY: {
        // Under a window manager the top-level's map comes from inside its frame.
        auto* ev = reinterpret_cast<xcb_reparent_notify_event_t*>(e);
        if (ev->parent != root_) SelectSubstructure(ev->parent);
        Line(now, "reparent " + Id(ev->window) + " " + Id(ev->parent));
        return;
      }
      case XCB_PROPERTY_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_property_notify_event_t*>(e);
        if (ev->atom != XCB_ATOM_WM_NAME && ev->atom != netWmName_) return;
        if (ev->state == XCB_PROPERTY_DELETE) return;
        Line(now, "name " + Id(ev->window) + " " + Name(ev->window));
        return;
      }
      default:
        return;
    }
  }

  void OnDamage(long long now, const xcb_damage_notify_event_t* ev) {
    const Rect area{ev->area.x, ev->area.y, ev->area.width, ev->area.height};
    Line(now, "damage " + Id(ev->drawable) + " " + Numbers({area.x, area.y, area.w, area.h}) +
                  " server=" + std::to_string(ev->timestamp));
    auto it = windows_.find(ev->drawable);
    if (it == windows_.end()) return;
    const Rect& g = it->second.geometry;
    for (std::size_t i = 0; i < probes_.size(); ++i) {
      const Probe& p = probes_[i];
      if (p.windowWidth != g.w || p.windowHeight != g.h || !p.area.Intersects(area)) continue;
      if (!it->second.dueSince[i]) it->second.dueSince[i] = now;
    }
  }

  void ReadDueProbes() {
    for (auto& [w, t] : windows_) {
      for (std::size_t i = 0; i < t.dueSince.size(); ++i) {
        if (!t.dueSince[i]) continue;
        ReadProbe(w, i, t.dueSince[i]);
        t.dueSince[i] = 0;
      }
    }
  }

  void ReadProbe(xcb_window_t w, std::size_t index, long long since) {
    const Rect& a = probes_[index].area;
    auto image = Own(xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, static_cast<int16_t>(a.x),
                      static_cast<int16_t>(a.y), static_cast<uint16_t>(a.w),
                      static_cast<uint16_t>(a.h), ~0u),
        nullptr));
    if (!image) return;  // unmapped or gone meanwhile
    const uint8_t* data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (int i = 0; i < length; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    long dark = 0;
    if (length == a.w * a.h * 4) {  // 32 bits a pixel: blue, green, red, unused
      for (int i = 0; i < length; i += 4) {
        if (data[i] + data[i + 1] + data[i + 2] < 300) ++dark;
      }
    }
    char text[160];
    std::snprintf(text, sizeof text, "probe %s %zu dark=%ld hash=%016llx at=%lld", Id(w).c_str(),
                  index, dark, static_cast<unsigned long long>(hash), since);
    Line(NowUs(), text);
  }

  void AddProbe(std::istringstream& in) {
    std::string size;
    Probe p;
    char x = 0;
    if (!(in >> size >> p.area.x >> p.area.y >> p.area.w >> p.area.h)) return;
    std::istringstream s(size);
    if (!(s >> p.windowWidth >> x >> p.windowHeight) || x != 'x') return;
    probes_.push_back(p);
    for (auto& [w, t] : windows_) t.dueSince.resize(probes_.size(), 0);
  }

  void Move(int x, int y, const char* what) {
    const long long now = NowUs();
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    xcb_flush(c_);
    Line(now, std::string("action ") + what + " " + std::to_string(x) + " " + std::to_string(y));
  }

  void Click(int x, int y, int count) {
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    xcb_flush(c_);
    const long long now = NowUs();
    for (int i = 0; i < count; ++i) {
      xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
      xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    }
    xcb_flush(c_);
    Line(now, "action click " + std::to_string(x) + " " + std::to_string(y) + " " +
                  std::to_string(count));
  }

  void Key(xcb_keysym_t keysym) {
    const xcb_keycode_t code = KeycodeOf(keysym);
    if (!code) {
      std::fprintf(stderr, "xwatch: no key gives keysym %x\n", keysym);
      return;
    }
    const long long now = NowUs();
    xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_flush(c_);
    char text[64];
    std::snprintf(text, sizeof text, "action key %x", keysym);
    Line(now, text);
  }

  xcb_keycode_t KeycodeOf(xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto map = Own(xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<uint8_t>(count)),
        nullptr));
    if (!map || !map->keysyms_per_keycode) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int n = xcb_get_keyboard_mapping_keysyms_length(map.get());
    for (int i = 0; i < n; ++i) {
      if (syms[i] == keysym)
        return static_cast<xcb_keycode_t>(setup->min_keycode + i / map->keysyms_per_keycode);
    }
    return 0;
  }

  static std::string Id(xcb_window_t w) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", w);
    return text;
  }

  static std::string Numbers(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += (s.empty() ? "" : " ") + std::to_string(v);
    return s;
  }

  void Line(long long us, const std::string& text) {
    out_ += std::to_string(us) + " " + text + "\n";
  }

  void Flush() {
    if (out_.empty()) return;
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    std::fflush(stdout);
    out_.clear();
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  uint8_t damageEvent_ = 0;
  xcb_atom_t netWmName_ = 0, netWmPid_ = 0, utf8_ = 0;
  std::set<xcb_window_t> exposing_;  // mapped, their map's damage not yet read
  std::map<xcb_window_t, Tracked> windows_;
  std::vector<Probe> probes_;
  std::string out_;
};

void OnStopSignal(int) { stopRequested = 1; }

}  // namespace

int main() {
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;  // no SA_RESTART: poll returns at once
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);

  Watch watch;
  if (!watch.Open()) return 1;
  std::printf("%lld ready\n", NowUs());
  std::fflush(stdout);

  std::string pending;
  pollfd fds[2] = {{watch.Fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  while (!stopRequested) {
    watch.Drain();
    if (watch.Broken()) {
      std::fprintf(stderr, "xwatch: the display connection broke\n");
      return 1;
    }
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;  // standard input closed
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      watch.Command(line);
    }
  }
  watch.Drain();
  return 0;
}
