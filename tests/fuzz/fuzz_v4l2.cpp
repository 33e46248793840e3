// The driver's answers as the camera panel takes them: every control's range,
// flags, menu items, values and the outcome of each write come from the input,
// in the order the controls are asked. Whatever a driver answers, the panel's
// ranges are ordered with a step of at least one, and nothing overflows.
#include "fuzztarget.h"
#include "platform/v4l2controls.h"

#include <cerrno>
#include <cstring>

namespace {

// The input read as the answers, one after another; zeros once it ends.
class Answers
{
public:
    Answers(const uint8_t *theData, size_t theSize) : data(theData), size(theSize) { }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | byte();
        int32_t w;
        std::memcpy(&w, &v, sizeof w);
        return w;
    }

private:
    const uint8_t *data;
    size_t size;
    size_t at = 0;
};

class AnsweringNode : public V4l2ControlIo
{
public:
    explicit AnsweringNode(Answers &theAnswers) : answers(theAnswers) { }
    bool query(uint32_t, V4l2Range &range) override
    {
        const uint8_t kind = answers.byte();
        if (!(kind & 1))
            return false;
        range.minimum = answers.word();
        range.maximum = answers.word();
        range.step = answers.word();
        range.defaultValue = answers.word();
        range.boolean = kind & 2;
        range.menu = kind & 4;
        range.changesByItself = kind & 8;
        range.readOnly = kind & 16;
        range.writeOnly = kind & 32;
        range.menuItems = range.menu ? (uint64_t(uint32_t(answers.word())) << 32 | uint32_t(answers.word())) : 0;
        return true;
    }
    int get(uint32_t, int32_t &value) override
    {
        if (answers.byte() % 4 == 0)
            return EIO;
        value = answers.word();
        return 0;
    }
    int set(uint32_t, int32_t) override
    {
        switch (answers.byte() % 4) {
        case 0: return EBUSY;
        case 1: return ETIMEDOUT;
        default: return 0;
        }
    }

private:
    Answers &answers;
};

void check(const V4l2Controls &controls)
{
    const CameraControlSet set = controls.controls();
    for (const ControlInfo &info : set)
        if (info.present && (info.minimum > info.maximum || info.step < 1))
            __builtin_trap();
    for (int c = 0; c < cameraControlCount; ++c) {
        int value = 0;
        controls.read(CameraControl(c), value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    Answers answers(data, size);
    V4l2Controls controls(std::make_unique<AnsweringNode>(answers), QStringLiteral("/dev/fuzz"));
    controls.load();
    check(controls);
    // Settings the panel sends: a type bit and a value each.
    SettingPairs pairs;
    for (int i = 0; i < 24; ++i) {
        const int type = 1 << (answers.byte() % 17);
        pairs.emplace_back(type, answers.word());
    }
    controls.apply(pairs);
    controls.refresh();
    check(controls);
    return 0;
}
