// Per-frame figures of a frame benchmark: each frame's wall time and the CPU time of the thread
// that ran it, summed up as the mean, the median, the 99th percentile and the worst frame. The CPU
// time tells a frame that did more work from one that waited for a core on a busy machine.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

class FrameStats {
public:
    /** Times one frame; its figures go into the benchmark's list, or into the special one when
     *  `apart`, asked once the frame has run, says so. Returns the frame's wall time in seconds. */
    template <typename Frame, typename Apart>
    double time(Frame&& frame, Apart&& apart)
    {
        const double cpu0 = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        frame();
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double cpu = threadCpuMs() - cpu0;
        (apart() ? m_apart : m_frames).push_back({wall, cpu});
        return wall / 1000.0;
    }
    template <typename Frame>
    double time(Frame&& frame)
    {
        return time(frame, [] { return false; });
    }

    /** The counters of the run, and its line `name` of the summary printed at the end (the last
     *  run of a benchmark, the one with the most iterations, is the one kept). */
    void report(benchmark::State& state, const std::string& name, const char* apartName = nullptr)
    {
        const Summary s = summarise(m_frames);
        state.counters["p50_ms"] = s.p50;
        state.counters["p99_ms"] = s.p99;
        state.counters["worst_ms"] = s.worst;
        state.counters["worst_cpu_ms"] = s.worstCpu;
        summaries()[name] = s;
        if (apartName && !m_apart.empty()) {
            const Summary a = summarise(m_apart);
            state.counters[std::string(apartName) + "_ms"] = a.worst;
            state.counters[std::string(apartName) + "_cpu_ms"] = a.worstCpu;
            summaries()[name + " (" + apartName + " frames)"] = a;
        }
    }

    /** One line per benchmark: frames, mean, median, p99 and worst wall time, worst CPU time (ms). */
    static void printSummary()
    {
        if (summaries().empty())
            return;
        std::printf("\n%-44s %7s %7s %7s %7s %7s %9s\n", "frames (ms)", "count", "mean", "p50", "p99", "worst",
                    "worst CPU");
        for (const auto& [name, s] : summaries())
            std::printf("%-44s %7zu %7.2f %7.2f %7.2f %7.2f %9.2f\n", name.c_str(), s.count, s.mean, s.p50, s.p99,
                        s.worst, s.worstCpu);
    }

private:
    struct Frame {
        double wall = 0; // ms
        double cpu = 0;  // ms
    };
    struct Summary {
        std::size_t count = 0;
        double mean = 0, p50 = 0, p99 = 0, worst = 0, worstCpu = 0;
    };

    static double threadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }

    static Summary summarise(const std::vector<Frame>& frames)
    {
        Summary s;
        if (frames.empty())
            return s;
        std::vector<double> wall;
        for (const Frame& f : frames) {
            wall.push_back(f.wall);
            s.mean += f.wall;
            s.worstCpu = std::max(s.worstCpu, f.cpu);
        }
        std::sort(wall.begin(), wall.end());
        s.count = wall.size();
        s.mean /= static_cast<double>(wall.size());
        // Nearest rank: the frame that 50 % (99 %) of the frames are no slower than.
        auto rank = [&](double p) {
            const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(wall.size()) + 0.999999);
            return wall[std::min(wall.size(), std::max<std::size_t>(i, 1)) - 1];
        };
        s.p50 = rank(0.50);
        s.p99 = rank(0.99);
        s.worst = wall.back();
        return s;
    }

    static std::map<std::string, Summary>& summaries()
    {
        static std::map<std::string, Summary> all;
        return all;
    }

    std::vector<Frame> m_frames;
    std::vector<Frame> m_apart;
};
