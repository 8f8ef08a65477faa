// A fleet through one broker: N simulated modules, each decoded by the monitor's reception
// path and published by its own VehiclePublisher under PREFIX/vehicle-K, at one frame a second
// each, and one subscriber on all of them. Prints the end-to-end latency (the frame's last
// read from the port to the subscriber holding the event) p50/p99, lost events and CPU per vehicle.
//
//   telvix-bench-fleet [VEHICLES=200] [SECONDS=30]
// Starts its own Mosquitto on a free loopback port.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/BenchStream.h"
#include "cli/LiveDecoder.h"
#include "cli/OwnerLoop.h"
#include "core/protocol/MonotonicClock.h"
#include "publish/VehiclePublisher.h"
#include "replay/TimerWheel.h"
#include "tests/mqtt-support/Broker.h"
#include "tests/mqtt-support/TestClient.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// One simulated module with its own decoder and publisher. The fleet holds each through a
// unique_ptr, so the references handed out to its members stay valid while the vector grows.
struct Vehicle {
    telvix::replay::TimerWheel timers;
    std::unique_ptr<telvix::cli::LiveDecoder> decoder;
    std::unique_ptr<telvix::publish::VehiclePublisher> publisher;
    int nextNumber = 0;
};

// User plus system time. With RUSAGE_SELF this covers all threads of this process but not the
// broker, which runs as a process of its own.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Takes a copy, so sorting leaves the caller's list alone. The index is rounded down, without
// interpolation: for 200 values and 0.99 it is 197 (0.99 * 199 = 197.01), the 198th smallest.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const int vehicles = argc > 1 ? std::atoi(argv[1]) : 200;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    char pattern[] = "/tmp/telvix-fleet-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return 1;
    }
    const fs::path directory = pattern;
    telvix::test::Broker broker(directory);
    if (!broker.Start()) {
        std::cerr << "cannot start mosquitto\n";
        return 1;
    }

    // When each frame was decoded, by vehicle and frame number; the subscriber looks it up.
    std::mutex mutex;
    // The key is the vehicle and its frame number, the same pair that is later recovered from the
    // topic and the tacho text of a received event.
    std::map<std::pair<int, int>, Clock::time_point> decodedAt;
    std::vector<double> latenciesMs;
    telvix::test::TestClient subscriber(broker.Port(), {});
    subscriber.Subscribe("fleet/+/events");

    // Declared before the fleet because the publishers' callbacks hold a reference to it: on
    // return, the fleet is destroyed first.
    telvix::cli::OwnerLoop loop;
    std::vector<std::unique_ptr<Vehicle>> fleet;
    for (int k = 0; k < vehicles; ++k) {
        auto vehicle = std::make_unique<Vehicle>();
        vehicle->decoder = std::make_unique<telvix::cli::LiveDecoder>(vehicle->timers);
        telvix::publish::PublishOptions options;
        options.url = std::get<telvix::publish::BrokerUrl>(
            telvix::publish::ParseBrokerUrl(broker.Url("fleet/vehicle-" + std::to_string(k))));
        // A directory for each vehicle, so that no two publishers share a queue.
        options.queueDirectory = (directory / ("queue-" + std::to_string(k))).string();
        vehicle->publisher = std::make_unique<telvix::publish::VehiclePublisher>(
            options, telvix::publish::BrokerPassword{},
            [&loop](std::function<void()> closure) { loop.Queue().Post(std::move(closure)); },
            [](const std::string& message) {
                // Connection notices are expected from every vehicle and are dropped; other
                // messages go to standard error.
                if (!message.starts_with("connected")) {
                    std::cerr << message << '\n';
                }
            });
        if (const telvix::core::Outcome started = vehicle->publisher->Start(); !started) {
            std::cerr << started.Text() << '\n';
            return 1;
        }
        fleet.push_back(std::move(vehicle));
    }
    telvix::core::SteadyClock eventClock;
    for (auto& vehicle : fleet) {
        vehicle->decoder->Monitor().SetListener(*vehicle->publisher, eventClock);
    }
    loop.RunFor(2s, [] { return false; });  // all connected

    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const Clock::time_point start = Clock::now();
    // The vehicles take turns within each second instead of sending together: 200 vehicles give a
    // frame every 5 ms.
    const auto period = std::chrono::duration_cast<Clock::duration>(1s) / vehicles;
    int sent = 0;
    for (int tick = 0; tick < seconds * vehicles; ++tick) {
        // Worked out from the start and not from the previous frame, so a late tick does not delay
        // all that follow. With 200 vehicles, tick 200 is due at one second and belongs to vehicle
        // 0 again.
        const Clock::time_point due = start + period * tick;
        loop.RunUntil([] { return false; }, due);
        Vehicle& vehicle = *fleet[static_cast<std::size_t>(tick % vehicles)];
        const std::string frame = telvix::bench::NumberedFrame(vehicle.nextNumber);
        // The frame arrives as one read from the port: its bytes are there from now on.
        {
            // Noted before the first byte is decoded, so the latency includes the decoding.
            std::lock_guard lock(mutex);
            decodedAt[{tick % vehicles, vehicle.nextNumber}] = Clock::now();
        }
        for (const char byte : frame) {
            vehicle.decoder->OnByte(static_cast<std::uint8_t>(byte));
        }
        ++vehicle.nextNumber;
        ++sent;
        // Once a round, about every second, all publishers get their Tick, not only the vehicle
        // whose turn it is.
        if (tick % vehicles == 0) {
            for (auto& each : fleet) {
                each->publisher->Tick(Clock::now());
            }
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // The last events on their way.
    loop.RunFor(3s, [] { return false; });
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;

    std::map<std::pair<int, int>, int> received;
    for (const telvix::test::TestClient::Message& message : subscriber.Messages()) {
        const nlohmann::json event = nlohmann::json::parse(message.payload);
        if (event["event"] != "frame") {
            continue;
        }
        // For "fleet/vehicle-12/events" the text after "vehicle-" is "12/events", and stoi stops
        // at the slash.
        const int vehicle = std::stoi(message.topic.substr(message.topic.find("vehicle-") + 8));
        // The text has leading zeros, and stoi reads it as decimal: "0042" is 42.
        const int number = std::stoi(event["state"]["fields"]["tacho"]["text"].get<std::string>());
        // A repeated delivery of the same frame is counted but adds no latency and no new key, so
        // received.size() is the number of distinct frames.
        if (received[{vehicle, number}]++ > 0) {
            continue;
        }
        std::lock_guard lock(mutex);
        const auto decoded = decodedAt.find({vehicle, number});
        if (decoded != decodedAt.end()) {
            latenciesMs.push_back(
                std::chrono::duration<double, std::milli>(message.received - decoded->second)
                    .count());
        }
    }
    std::printf("vehicles %d, frames %d in %.1f s, received %zu, lost %zu\n", vehicles, sent,
                elapsed, received.size(), static_cast<std::size_t>(sent) - received.size());
    std::printf("latency port read -> subscriber: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                Percentile(latenciesMs, 0.5), Percentile(latenciesMs, 0.99),
                Percentile(latenciesMs, 1.0));
    // The CPU time was read after the three seconds of draining, so these are added to the elapsed
    // time. For example, 6.6 s over 30 + 3 s and 200 vehicles is 0.1% of a core each.
    std::printf(
        "CPU of the publishing process (decoding, queues, clients, subscriber): %.3f s "
        "= %.3f%% of a core per vehicle\n",
        cpu, 100.0 * cpu / (elapsed + 3.0) / vehicles);
    // The publishers go before the directory that holds their queues is removed.
    fleet.clear();
    fs::remove_all(directory);
    // Succeeds only if the number of distinct frames received equals the number sent, so a script
    // can detect losses from the exit status.
    return received.size() == static_cast<std::size_t>(sent) ? 0 : 1;
}
