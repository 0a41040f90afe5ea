#pragma once

// Shows the hourglass for the life of the guard; guards nest.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    // Ends the hourglass before the guard goes out of scope.
    void Release();

private:
    bool active_ = true;
};
