#include "platform/LazyLibrary.h"

#include "platform/DebugLog.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>

namespace pictavo {

namespace {

// The sonames of each group, as the build found them (cmake/LazyLibraries.cmake).
const char *sonames(LazyLibrary::Group group) {
    switch (group) {
    case LazyLibrary::Group::video:
        return PICTAVO_LAZY_SONAMES_video;
    case LazyLibrary::Group::ocr:
        return PICTAVO_LAZY_SONAMES_ocr;
    case LazyLibrary::Group::vision:
        return PICTAVO_LAZY_SONAMES_vision;
    case LazyLibrary::Group::model3d:
        return PICTAVO_LAZY_SONAMES_model3d;
    case LazyLibrary::Group::speech:
        return PICTAVO_LAZY_SONAMES_speech;
    case LazyLibrary::Group::cloud:
        return PICTAVO_LAZY_SONAMES_cloud;
    case LazyLibrary::Group::archive:
        return PICTAVO_LAZY_SONAMES_archive;
    case LazyLibrary::Group::imaging:
        return PICTAVO_LAZY_SONAMES_imaging;
    case LazyLibrary::Group::sound:
        return PICTAVO_LAZY_SONAMES_sound;
    case LazyLibrary::Group::soundcapture:
        return PICTAVO_LAZY_SONAMES_soundcapture;
    case LazyLibrary::Group::screencast:
        return PICTAVO_LAZY_SONAMES_screencast;
    case LazyLibrary::Group::gif:
        return PICTAVO_LAZY_SONAMES_gif;
    case LazyLibrary::Group::stillformats:
        return PICTAVO_LAZY_SONAMES_stillformats;
    }
    return "";
}

constexpr int groupCount = int(LazyLibrary::Group::stillformats) + 1;

// Global: the libraries were in the global scope when the program linked them, and a library
// opened later (a plug-in of one of them) may still expect to find their symbols there. Now: a
// missing dependency fails here, at the feature's entry point, not in the middle of a call.
constexpr int openFlags = RTLD_NOW | RTLD_GLOBAL;

// The libraries opened so far, by soname; the handles are kept for the life of the process (what
// a library made may outlive any one user). Null with the reason when one could not be opened.
struct Opened {
    void *handle = nullptr;
    std::string why;
};

std::mutex openedMutex;

const Opened &openLibrary(const std::string &soname) {
    static std::unordered_map<std::string, Opened> opened;
    std::lock_guard lock(openedMutex);
    auto [at, fresh] = opened.try_emplace(soname);
    if (fresh) {
        at->second.handle = dlopen(soname.c_str(), openFlags);
        if (!at->second.handle) {
            const char *why = dlerror();
            at->second.why = why ? why : "unknown error";
        }
    }
    return at->second;
}

// Every library of the group, opened; the first failure's soname and reason, empty when none.
std::string openGroup(LazyLibrary::Group group) {
    std::istringstream names(sonames(group));
    std::string soname;
    while (names >> soname) {
        const Opened &library = openLibrary(soname);
        if (!library.handle) {
            const std::string failure = soname + ": " + library.why;
            DebugLog::log(std::string("platform: cannot open the ") + LazyLibrary::name(group) +
                          " libraries: " + failure);
            return failure;
        }
    }
    return {};
}

// The first failure of the group's libraries, empty when they opened.
const std::string &groupFailure(LazyLibrary::Group group) {
    static std::array<std::once_flag, groupCount> once;
    static std::array<std::string, groupCount> failure;
    const int at = int(group);
    // After the first call, call_once is a single load: features may check before every use.
    std::call_once(once[at], [&] { failure[at] = openGroup(group); });
    return failure[at];
}

} // namespace

bool LazyLibrary::ensure(Group group, QString *error) {
    const bool available = groupFailure(group).empty();
    if (!available && error)
        *error = QString::fromUtf8(lazyLibraryMissing);
    return available;
}

bool LazyLibrary::ensure(Group group, std::string *error) {
    const std::string &failure = groupFailure(group);
    if (!failure.empty() && error)
        *error =
            std::string("the ") + name(group) + " libraries cannot be opened (" + failure + ")";
    return failure.empty();
}

const char *LazyLibrary::name(Group group) {
    switch (group) {
    case Group::video:
        return "video";
    case Group::ocr:
        return "ocr";
    case Group::vision:
        return "vision";
    case Group::model3d:
        return "model3d";
    case Group::speech:
        return "speech";
    case Group::cloud:
        return "cloud";
    case Group::archive:
        return "archive";
    case Group::imaging:
        return "imaging";
    case Group::sound:
        return "sound";
    case Group::soundcapture:
        return "soundcapture";
    case Group::screencast:
        return "screencast";
    case Group::gif:
        return "gif";
    case Group::stillformats:
        return "stillformats";
    }
    return "?";
}

} // namespace pictavo

#if defined(__x86_64__)

// What a stub hands the trampoline (cmake/LazyStubs.cmake writes one per function).
struct PictavoLazyRecord {
    void **slot;
    const char *symbol;
    const char *soname;
};

// Binds the record's function: opens its library (once), looks the function up and stores it in
// the stub's slot, so that later calls jump straight to it. Two threads may bind one function at
// once: both find the same address, and the slot is one aligned pointer, written whole. A
// function that cannot be bound cannot be called: the program stops, saying which and why (the
// features check their libraries first, so this is for a library that went missing since, or a
// check forgotten).
extern "C" __attribute__((visibility("hidden"), used)) void *
pictavo_lazy_resolve(const PictavoLazyRecord *record) {
    const pictavo::Opened &library = pictavo::openLibrary(record->soname);
    void *function = library.handle ? dlsym(library.handle, record->symbol) : nullptr;
    if (!function) {
        const char *why = library.handle ? dlerror() : library.why.c_str();
        const std::string message = std::string("pictavo: cannot call ") + record->symbol +
                                    " from " + record->soname + ": " + (why ? why : "not found");
        pictavo::DebugLog::log("platform: " + message);
        std::fprintf(stderr, "%s\n", message.c_str());
        std::abort();
    }
    __atomic_store_n(record->slot, function, __ATOMIC_RELEASE);
    return function;
}

// A stub's first call lands here with its record in r11 and the caller's arguments still in
// their registers: those that may carry arguments (and rax, a variadic call's count of vector
// registers) are kept across the binding, which is an ordinary call, and the jump to the bound
// function then looks to it like the caller's own call.
asm(R"(
    .text
    .globl pictavo_lazy_trampoline
    .hidden pictavo_lazy_trampoline
    .type pictavo_lazy_trampoline, @function
    .p2align 4
pictavo_lazy_trampoline:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    subq $192, %rsp
    movq %rdi, 0(%rsp)
    movq %rsi, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %rcx, 24(%rsp)
    movq %r8, 32(%rsp)
    movq %r9, 40(%rsp)
    movq %rax, 48(%rsp)
    movq %r10, 56(%rsp)
    movaps %xmm0, 64(%rsp)
    movaps %xmm1, 80(%rsp)
    movaps %xmm2, 96(%rsp)
    movaps %xmm3, 112(%rsp)
    movaps %xmm4, 128(%rsp)
    movaps %xmm5, 144(%rsp)
    movaps %xmm6, 160(%rsp)
    movaps %xmm7, 176(%rsp)
    movq %r11, %rdi
    call pictavo_lazy_resolve
    movq %rax, %r11
    movq 0(%rsp), %rdi
    movq 8(%rsp), %rsi
    movq 16(%rsp), %rdx
    movq 24(%rsp), %rcx
    movq 32(%rsp), %r8
    movq 40(%rsp), %r9
    movq 48(%rsp), %rax
    movq 56(%rsp), %r10
    movaps 64(%rsp), %xmm0
    movaps 80(%rsp), %xmm1
    movaps 96(%rsp), %xmm2
    movaps 112(%rsp), %xmm3
    movaps 128(%rsp), %xmm4
    movaps 144(%rsp), %xmm5
    movaps 160(%rsp), %xmm6
    movaps 176(%rsp), %xmm7
    movq %rbp, %rsp
    popq %rbp
    .cfi_def_cfa %rsp, 8
    jmp *%r11
    .cfi_endproc
    .size pictavo_lazy_trampoline, .-pictavo_lazy_trampoline
)");

#endif
