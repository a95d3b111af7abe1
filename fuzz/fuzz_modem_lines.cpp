// Arbitrary bytes from the modem, as its result lines: a pseudo-terminal
// stands for the line, the bytes are put on it, and the modem driver reads
// them while answering a call and while polling for rings.
#include "FuzzModemLine.h"
#include "platform/serial/HayesModem.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzModemLine line;
    size = std::min(size, kMaxModemBytes);
    HayesModem modem(line.port);
    modem.setResponseTimeout(0);
    modem.setAnswerTimeout(0);
    modem.setGuardTime(0);

    line.put(data, size);
    modem.answer();
    line.drain();

    modem.lineResetEnd();
    line.put(data, size);
    modem.ringPoll();
    line.drain();

    modem.lineResetEnd();
    return 0;
}
