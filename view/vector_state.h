#pragma once

namespace quenby {

// Some of Qt's own routines (QImage::fill among them, in Qt 6.4 as Debian builds it) use the
// processor's wide vector registers and return with their upper halves still marked in use.
// Until something clears them, the SSE instructions of ours that follow wait on them: a loop of
// the marker layer ran 4.6 times slower after a fill. Called before such loops, where Qt may
// have run on the thread since; it does nothing on processors without AVX.
inline void ClearUpperVectorHalves()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        asm volatile("vzeroupper");
#endif
}

} // namespace quenby
