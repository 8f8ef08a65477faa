#pragma once

#include <libudev.h>

#include <memory>

namespace telvix::serial {

// libudev's objects, owned: each released with its own unref function.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

}  // namespace telvix::serial
