#include "app/FontConfigAhead.h"

#ifdef VENTRAK_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>

namespace ventrak {

FontConfigAhead::FontConfigAhead()
{
#ifdef VENTRAK_HAVE_FONTCONFIG
    try {
        // fontconfig makes its configuration current once: whoever comes
        // second (Qt, should it need it before this thread is done) waits
        // for nothing and finds it made, or makes its own and keeps one.
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // No thread to spare: Qt reads the configuration itself.
    }
#endif
}

FontConfigAhead::~FontConfigAhead()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace ventrak
