/*
 * Queues reply bytes in chunks and releases them against one time mark, next_, the earliest moment
 * the next byte may leave. A pause opens a new chunk. due() offers what the elapsed time allows
 * without taking it out, and consumed() must then report what was written, which moves the mark
 * on.
 */
#include "PacedOutput.h"

#include <algorithm>

void PacedOutput::append(std::string_view bytes, Clock::time_point now)
{
    if (bytes.empty())
        return;
    if (chunks_.empty()) {
        // An idle line saves up no time: the first byte of a new reply leaves now at the earliest.
        next_ = std::max(next_, now);
        chunks_.emplace_back();
    }
    chunks_.back().data.append(bytes);
}

void PacedOutput::pause(std::chrono::milliseconds length, Clock::time_point now)
{
    if (chunks_.empty())
        next_ = std::max(next_, now);
    Chunk chunk;
    chunk.pauseBefore = length;
    chunks_.push_back(std::move(chunk));
}

void PacedOutput::clear()
{
    chunks_.clear();
}

std::string_view PacedOutput::due(Clock::time_point now)
{
    while (!chunks_.empty()) {
        Chunk &front = chunks_.front();
        // The pause is added once, when its chunk reaches the front. An empty chunk, left by a
        // pause with nothing after it, is dropped only when its time is over.
        if (!front.started) {
            front.started = true;
            next_ = std::max(next_, now) + front.pauseBefore;
        }
        if (front.sent < front.data.size())
            break;
        if (now < next_)
            return {};
        chunks_.pop_front();
    }
    if (chunks_.empty() || now < next_)
        return {};
    Chunk &front = chunks_.front();
    const std::string_view rest = std::string_view(front.data).substr(front.sent);
    if (pace_ == 0)
        return rest;
    next_ = std::max(next_, now - kMaxCatchUp);
    const double late = std::chrono::duration<double>(now - next_).count();
    // At 240 bytes per second and 125 ms behind the mark, 30 + 1 bytes may leave; the 1 is the
    // byte due at the mark itself.
    const auto count = static_cast<std::size_t>(late * pace_) + 1;
    return rest.substr(0, std::min(count, rest.size()));
}

void PacedOutput::consumed(std::size_t count)
{
    if (chunks_.empty())
        return;
    Chunk &front = chunks_.front();
    front.sent += count;
    if (pace_ > 0)
        next_ += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(count) / pace_));
    if (front.sent >= front.data.size())
        chunks_.pop_front();
}

std::optional<PacedOutput::Clock::time_point> PacedOutput::nextDue() const
{
    if (chunks_.empty())
        return std::nullopt;
    return next_;
}
