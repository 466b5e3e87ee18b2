#pragma once
// The desktop services a window may use, injected from main() (tests pass fakes).
// The pointers are not owned and outlive every window.
class UiServices;
class PlatformShell;
class PlatformRegistry;

struct AppContext {
    UiServices* ui = nullptr;
    PlatformShell* shell = nullptr;
    PlatformRegistry* registry = nullptr;
};
