#pragma once

// Matrix helpers shared by the transform-building effects.

// out = a x b for row-major 4x4 matrices (out may alias a or b).
void multiplyMatrix4x4(float out[16], const float a[16], const float b[16]);

// Single-precision polynomial sine and cosine (range-reduced by 2*pi, degree 11 / 10).
void sinCosApprox(float angle, float *sine, float *cosine);

// The 4x4 identity.
void identityMatrix4x4(float out[16]);

// The world matrix of an edge turn at eased progress e: the picture swings about its left edge
// in the first half and about its right edge in the second, seen with w = 1 - 0.5 z.
void edgeSwingMatrix(float e, float out[16]);
