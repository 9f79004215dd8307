#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <pipewire/pipewire.h>
#include <string>

// What a test's PipeWire video source runs on: a thread loop of its own, the session daemon's
// connection, a Video/Source stream and the clock that asks for its frames.
struct PipeWireSourceLoop {
    pw_thread_loop *loop = nullptr;
    pw_context *context = nullptr;
    pw_core *core = nullptr;
    pw_stream *stream = nullptr;
    spa_hook listener{};
    spa_source *timer = nullptr;
    // What the stream's state changes told, written on the loop's thread.
    std::atomic<std::uint32_t> node{0};
    std::atomic<bool> streaming{false};

    // Starts the thread and makes the stream `name` with `events` for `data`, not connected
    // yet; the loop stays locked for the caller to connect it (then `tick`). False, unlocked,
    // where no daemon answers.
    bool begin(const char *thread, const char *name, const pw_stream_events *events, void *data) {
        pw_init(nullptr, nullptr);
        loop = pw_thread_loop_new(thread, nullptr);
        context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
        pw_thread_loop_start(loop);
        pw_thread_loop_lock(loop);
        core = pw_context_connect(context, nullptr, 0);
        if (!core) {
            pw_thread_loop_unlock(loop);
            setError("no PipeWire daemon to share a screen on");
            return false;
        }
        stream = pw_stream_new(core, name,
                               pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source",
                                                 PW_KEY_MEDIA_TYPE, "Video", nullptr));
        pw_stream_add_listener(stream, &listener, events, data);
        return true;
    }

    // Calls `onTick` with `data` `fps` times a second on the loop, and unlocks it.
    void tick(int fps, void (*onTick)(void *, std::uint64_t), void *data) {
        timer = pw_loop_add_timer(pw_thread_loop_get_loop(loop), onTick, data);
        timespec interval{0, long(1000000000 / fps)};
        pw_loop_update_timer(pw_thread_loop_get_loop(loop), timer, &interval, &interval, false);
        pw_thread_loop_unlock(loop);
    }

    // The stream's `state_changed` event, passed on.
    void stateChanged(pw_stream_state state, const char *why) {
        if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING)
            node = pw_stream_get_node_id(stream);
        streaming = state == PW_STREAM_STATE_STREAMING;
        if (state == PW_STREAM_STATE_ERROR)
            setError(why ? why : "stream error");
    }

    void setError(std::string why) {
        std::lock_guard lock(errorMutex_);
        error_ = std::move(why);
    }
    std::string error() const {
        std::lock_guard lock(errorMutex_);
        return error_;
    }

    void end() {
        pw_thread_loop_lock(loop);
        if (timer)
            pw_loop_destroy_source(pw_thread_loop_get_loop(loop), timer);
        if (stream)
            pw_stream_destroy(stream);
        if (core)
            pw_core_disconnect(core);
        pw_thread_loop_unlock(loop);
        pw_thread_loop_stop(loop);
        pw_context_destroy(context);
        pw_thread_loop_destroy(loop);
    }

private:
    mutable std::mutex errorMutex_;
    std::string error_;
};
