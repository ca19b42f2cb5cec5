// Owners for what the system hands out: kernel and find handles, registry keys, COM interfaces, shell
// allocations, local memory, COM variants and a thread's COM apartment. Each closes what it holds once, when it goes
// out of scope, so an early return can neither leak a handle nor close one twice. Owners live on the
// stack and are never copied.
// (Libraries the program loads stay loaded for the process's life; the file access layer's handles are
// closed through its own CloseFile.)
#pragma once
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

template <class Traits>
class Owned {
 public:
  using Type = typename Traits::Type;
  Owned() = default;
  explicit Owned(Type value) : value_(value) {}
  ~Owned() { Reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  Type Get() const { return value_; }
  Type operator->() const { return value_; }
  explicit operator bool() const { return Traits::Holds(value_); }
  // For a call that hands its result out through a pointer: what was held is closed first.
  Type* Put() {
    Reset();
    return &value_;
  }
  void Reset(Type value = Type()) {
    if (Traits::Holds(value_)) Traits::Close(value_);
    value_ = value;
  }
  // Hands the value over to a holder that lives longer (a process-wide one); it is no longer closed here.
  Type Release() {
    Type value = value_;
    value_ = Type();
    return value;
  }

 private:
  Type value_ = Type();
};

// Kernel objects; a failed open gives null or INVALID_HANDLE_VALUE, depending on the call.
struct KernelHandleTraits {
  using Type = HANDLE;
  static bool Holds(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
using OwnedHandle = Owned<KernelHandleTraits>;

struct FindHandleTraits {
  using Type = HANDLE;
  static bool Holds(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { FindClose(h); }
};
using OwnedFind = Owned<FindHandleTraits>;

struct RegistryKeyTraits {
  using Type = HKEY;
  static bool Holds(HKEY key) { return key != nullptr; }
  static void Close(HKEY key) { RegCloseKey(key); }
};
using OwnedKey = Owned<RegistryKeyTraits>;

// Memory the system allocated for the caller with LocalAlloc: security descriptors and SID strings from
// the SDDL conversions. Type is the pointer type the call hands out.
template <class Pointer>
struct LocalMemoryTraits {
  using Type = Pointer;
  static bool Holds(Pointer memory) { return memory != nullptr; }
  static void Close(Pointer memory) { LocalFree(memory); }
};
template <class Pointer>
using OwnedLocal = Owned<LocalMemoryTraits<Pointer>>;

template <class Interface>
struct ComTraits {
  using Type = Interface*;
  static bool Holds(Interface* object) { return object != nullptr; }
  static void Close(Interface* object) { object->Release(); }
};
template <class Interface>
using OwnedCom = Owned<ComTraits<Interface>>;

// Memory the shell hands out through COM's allocator (a known folder's path).
template <class Item>
struct TaskMemoryTraits {
  using Type = Item*;
  static bool Holds(Item* memory) { return memory != nullptr; }
  static void Close(Item* memory) { CoTaskMemFree(memory); }
};
template <class Item>
using OwnedTaskMemory = Owned<TaskMemoryTraits<Item>>;

// The calling thread's COM apartment, entered (or entered once more) and left again with its scope.
struct ComApartment {
  const bool entered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  ComApartment() = default;
  ~ComApartment() {
    if (entered) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
};

// A VARIANT that a COM call fills in; cleared (its string or interface freed) on the way out.
struct OwnedVariant {
  VARIANT value;
  OwnedVariant() { VariantInit(&value); }
  ~OwnedVariant() { VariantClear(&value); }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
};
