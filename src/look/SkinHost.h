#pragma once
// The functions the program offers the skin kit, all of one library, "zvhost.dll"
// (look/kit/HostInterface.h). The kit calls them while SkinH_AttachRes runs: they gather a
// look and hand it to the window layer.

#include <memory>

#include "look/ImportResolver.h"
#include "look/kit/HostInterface.h"
#include "ui/WindowLayer.h"

// How the kit's code calls and is called: the Microsoft x64 convention, on the one CPU where
// the kit runs.
#if defined(__x86_64__)
#define ZORVIK_KIT_CALL __attribute__((ms_abi))
#else
#define ZORVIK_KIT_CALL
#endif

namespace zorvik::look {

inline constexpr char kSkinHostLibrary[] = ZV_HOST_LIBRARY;

// The host library as an import table: the only library and the only functions the kit may
// import. An image that imports anything else is refused.
std::shared_ptr<ImportTable> SkinHostTable();

// One attach: the look the kit's calls gather, and the window layer it goes to. One session
// at a time, on the window thread; calls from the kit outside a session change nothing.
class SkinSession {
 public:
  explicit SkinSession(ui::WindowLayer& ui);
  ~SkinSession();
  SkinSession(const SkinSession&) = delete;
  SkinSession& operator=(const SkinSession&) = delete;

  // True once the kit handed the look to the windows.
  bool Applied() const { return applied_; }

 private:
  friend struct SkinHostCalls;

  ui::WindowLayer& ui_;
  ui::Skin skin_;
  bool applied_ = false;
  SkinSession* previous_;
};

}  // namespace zorvik::look
