#include "app/shell/ExceptionLog.h"

#include "platform/Folders.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <fstream>
#include <memory>
#include <typeinfo>

namespace pictavo::ExceptionLog {

namespace {

std::string demangledTypeName(const std::type_info *type) {
    if (!type)
        return "unknown exception";
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

std::vector<std::string> currentStackFrames() {
    void *addresses[64];
    const int count = ::backtrace(addresses, 64);
    std::vector<std::string> frames;
    std::unique_ptr<char *, void (*)(void *)> symbols(::backtrace_symbols(addresses, count),
                                                      std::free);
    if (!symbols)
        return frames;
    for (int i = 0; i < count; ++i)
        frames.emplace_back(symbols.get()[i]);
    return frames;
}

std::terminate_handler previousTerminateHandler = nullptr;

} // namespace

std::filesystem::path file() {
    return Folders::logsFolder() / "Pictavo-exception.log";
}

std::string text(std::string_view type, std::string_view what,
                 const std::vector<std::string> &frames) {
    std::string out = "[Pictavo] Uncaught exception: ";
    out += type;
    out += " \u2014 ";
    out += what;
    out += '\n';
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += frames[i];
    }
    out += '\n';
    return out;
}

void record(std::exception_ptr exception) {
    std::string type = "unknown exception";
    std::string what;
    if (exception) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception &e) {
            type = demangledTypeName(&typeid(e));
            what = e.what();
        } catch (...) {
            type = demangledTypeName(abi::__cxa_current_exception_type());
        }
    }
    const std::string entry = text(type, what, currentStackFrames());
    std::error_code ec;
    std::filesystem::create_directories(file().parent_path(), ec);
    std::ofstream(file(), std::ios::app | std::ios::binary) << entry;
    std::fputs(entry.c_str(), stderr);
    std::fflush(stderr);
}

void installTerminateHandler() {
    const std::terminate_handler previous = std::set_terminate([] {
        record(std::current_exception());
        if (previousTerminateHandler)
            previousTerminateHandler();
        std::abort();
    });
    if (!previousTerminateHandler)
        previousTerminateHandler = previous;
}

} // namespace pictavo::ExceptionLog
