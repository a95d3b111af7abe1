// Arbitrary bytes from the modem after a dial command, as its progress and
// result lines ("CONNECT 9600", "BUSY", "NO CARRIER", ...): the harness plays
// the modem on a pseudo-terminal, answers the attention command with "OK",
// then puts the bytes on the line in two parts and asks the driver for the
// dial's progress after each, and hangs up. The driver's view of the call
// must agree with what it reported.
#include "FuzzModemLine.h"
#include "platform/serial/HayesModem.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace
{
// Long enough for the modem's "OK" on a loaded machine; a run only waits
// this long when the driver sends no command.
constexpr int kCommandWait = 5000;

bool isProgress(int progress)
{
    return progress >= HayesModem::DialFailed && progress <= HayesModem::Connected;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzModemLine line;
    size = std::min(size, kMaxModemBytes);
    HayesModem modem(line.port);
    modem.setResponseTimeout(kCommandWait);
    modem.setGuardTime(0);

    bool answered = false;
    std::thread modemSide([&] { answered = line.answerCommand("AT", "OK\r\n", kCommandWait); });
    const int started = modem.dial("5551234");
    modemSide.join();
    if (!answered || started != 0)
        std::abort();
    line.drain();

    // Lines may be split anywhere between two polls.
    const size_t first = size / 2;
    HayesModem::DialProgress progress = HayesModem::NoConnectionYet;
    for (const auto &[from, count] : { std::pair(size_t(0), first), std::pair(first, size - first) }) {
        line.put(data + from, count);
        progress = modem.dialProgress();
        if (!isProgress(progress) || progress == HayesModem::NotResponding)
            std::abort();
        if (progress != HayesModem::NoConnectionYet)
            break;
    }
    if ((progress == HayesModem::Connected) != modem.isOnline())
        std::abort();
    // Once the dial has ended, asking again tells only whether it connected.
    if (progress != HayesModem::NoConnectionYet
        && modem.dialProgress()
            != (progress == HayesModem::Connected ? HayesModem::Connected : HayesModem::DialFailed))
        std::abort();

    modem.setResponseTimeout(0);
    modem.hangUp();
    if (modem.isOnline())
        std::abort();
    line.drain();
    modem.lineResetEnd();
    return 0;
}
