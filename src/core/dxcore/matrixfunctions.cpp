/*
 * Builds row-major 4x4 float matrices for the transform effects: a product, the identity, a
 * polynomial sine and cosine, and a world matrix that swings the picture about one vertical edge.
 * edgeSwingMatrix uses the other three. It starts out as a translation, then right-multiplies a
 * rotation, a perspective term and the opposite translation into out in place, one after another.
 */
#include "core/dxcore/matrixfunctions.h"

#include <cmath>
#include <cstring>

void multiplyMatrix4x4(float out[16], const float a[16], const float b[16])
{
    // The product goes into a temporary and is copied at the end, so out may be a or b without
    // inputs being overwritten mid-loop.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] +
                           a[i * 4 + 3] * b[12 + j];
    std::memcpy(out, r, sizeof r);
}

void identityMatrix4x4(float out[16])
{
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.f;
}

void sinCosApprox(float angle, float *sine, float *cosine)
{
    // Reduce to [-pi, pi] by the nearest multiple of 2*pi (rounded half away from zero).
    float quotient = 0.15915494f * angle;
    // int() truncates toward zero, so adding or subtracting 0.5 first rounds half away from zero;
    // e.g. angle 4 gives quotient 0.637, rounded 1, y = 4 - 6.283 = -2.283.
    quotient = angle >= 0.f ? float(int(quotient + 0.5f)) : float(int(quotient - 0.5f));
    float y = angle - 6.2831855f * quotient;

    // Fold into [-pi/2, pi/2]: sin keeps its value, cos changes sign.
    float sign;
    // Reflecting about ±pi/2 keeps the sine and negates the cosine; e.g. y = 2 becomes 1.1416 with
    // sign -1.
    if (y > 1.5707964f) {
        y = 3.1415927f - y;
        sign = -1.f;
    } else if (y < -1.5707964f) {
        y = -3.1415927f - y;
        sign = -1.f;
    } else {
        sign = 1.f;
    }
    const float y2 = y * y;
    if (sine)
        *sine = (((((-2.3889859e-08f * y2 + 2.7525562e-06f) * y2 - 0.00019840874f) * y2 +
                   0.0083333310f) *
                      y2 -
                  0.16666667f) *
                     y2 +
                 1.0f) *
                y;
    if (cosine) {
        const float p =
            ((((-2.6051615e-07f * y2 + 2.4760495e-05f) * y2 - 0.0013888378f) * y2 + 0.041666638f) *
                 y2 -
             0.5f) *
                y2 +
            1.0f;
        *cosine = sign * p;
    }
}

void edgeSwingMatrix(float e, float out[16])
{
    const float o = e > 0.5f ? -1.0f : 1.0f;
    // The factor (1 - 2|0.5 - e|) rises from 0 to 1 at e = 0.5 and falls back, so the turn peaks
    // at 65 degrees in the middle; e = 0.25 gives 32.5 degrees.
    const float phi = o * -65.0f * (1.0f - 2.0f * std::fabs(0.5f - e)) * 3.14f / 180.0f;
    float sine = 0.f, cosine = 1.f;
    sinCosApprox(phi, &sine, &cosine);
    // T(o, 0) x Ry(phi) x perspective x T(-o, 0)
    identityMatrix4x4(out);
    // With row vectors the translation sits in the last row, so points move by +o first and by -o
    // last: the turn is about x = -o.
    out[12] = o;
    float f[16];
    identityMatrix4x4(f);
    f[0] = cosine;
    f[2] = -sine;
    f[8] = sine;
    f[10] = cosine;
    multiplyMatrix4x4(out, out, f);
    identityMatrix4x4(f);
    // Putting -0.5 in the z row of the w column gives w = 1 - 0.5 z.
    f[11] = -0.5f;
    multiplyMatrix4x4(out, out, f);
    identityMatrix4x4(f);
    f[12] = -o;
    multiplyMatrix4x4(out, out, f);
}
