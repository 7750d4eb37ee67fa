#pragma once

// A process that has used up its file descriptors cannot open a new top-level window on X11:
// the shared-memory segment of the window's first paint needs a descriptor, and the toolkit
// then waits for good for an answer that never comes. The window therefore tells such a
// failure inside itself, and keeps one descriptor in reserve that it gives back to the toolkit
// when the process runs out, so that drawing and fonts still find one.
class DescriptorReserve {
public:
    DescriptorReserve();
    ~DescriptorReserve();
    DescriptorReserve(const DescriptorReserve&) = delete;
    DescriptorReserve& operator=(const DescriptorReserve&) = delete;

    // Whether the process could open one more descriptor now.
    [[nodiscard]] static bool descriptorLeft();
    // Whether there are the descriptors that a new top-level window needs now, with its dialogs:
    // its first paint's shared memory, the toolkit's wake-up pipes and a dialog's files. Without
    // them the toolkit waits for good or ends the process; ask before opening one.
    [[nodiscard]] static bool enoughForANewWindow();

    // Frees the reserve for whatever needs a descriptor next.
    void release();
    // Takes the reserve again once a descriptor is free; cheap when it is held.
    void refill();
    [[nodiscard]] bool held() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};
