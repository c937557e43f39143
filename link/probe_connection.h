#pragma once
// What every probe's link shares to begin and end a command: connect, disconnect, and let go
// of what a failed connection left open. The QPX204's ProbeLink (USB or serial) and the USB
// link that the TERN3 speaks over are both one; the flows' one bracket works on it.

namespace kvo {

class ProbeConnection {
  public:
    virtual ~ProbeConnection() = default;
    virtual bool Connect() = 0;
    virtual bool Disconnect() = 0;
    // Lets go of whatever a failed connection left open, without talking to the device.
    virtual void Release() = 0;
};

}  // namespace kvo
