#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

// The adapter's transmit side: bytes leave no faster than the chosen line rate, as from a UART,
// and a pause can be put between two bytes.
class PacedOutput
{
public:
    using Clock = std::chrono::steady_clock;

    // bytesPerSecond 0 sends everything at once.
    explicit PacedOutput(int bytesPerSecond) : pace_(bytesPerSecond) {}

    void append(std::string_view bytes, Clock::time_point now);
    // The bytes appended after this wait the given time after the bytes before them have left.
    void pause(std::chrono::milliseconds length, Clock::time_point now);
    void clear();
    bool empty() const { return chunks_.empty(); }

    // The bytes that may leave now (possibly none); report how many were written with consumed().
    std::string_view due(Clock::time_point now);
    void consumed(std::size_t count);
    // When due() will next offer bytes; nothing when the queue is empty.
    std::optional<Clock::time_point> nextDue() const;

private:
    struct Chunk
    {
        std::string data;
        std::size_t sent = 0;
        std::chrono::milliseconds pauseBefore{0};
        bool started = false;
    };

    // A late sender may catch up by at most this much, as a UART would have gone on meanwhile;
    // more would turn a long stall into one burst.
    static constexpr std::chrono::milliseconds kMaxCatchUp{250};

    int pace_ = 240;
    std::deque<Chunk> chunks_;
    Clock::time_point next_{};
};
