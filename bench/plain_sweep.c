// SPDX-License-Identifier: GPL-3.0-or-later
/* The default sweep as a plain C program would write it: doubles, the C
 * library's exp, printf. The yardstick for carrier-sweep's whole-process
 * time; it writes the same results text (Shift-JIS header, %.6g numbers,
 * CR LF), equal to carrier-sweep's output except where the last bits of a
 * double evaluation move a sixth digit. */
#include <math.h>
#include <stdio.h>

#define BOLTZMANN_K 8.617e-5
#define TOLERANCE 1e5
#define EXP_OVERFLOW 709.7822265625
#define EXP_UNDERFLOW -708.39599609375

static const double DeltaEd = 39.0, DeltaEa = 45.0, Nd = 1e16, Na = 1e10;

/* "温度[K]  フェルミ準位[eV]  電子密度[cm^-3]  正孔密度[cm^-3]  エネルギーギャップ[eV]" in Shift-JIS. */
static const char Header[] = "\x89\xB7\x93\x78\x5B\x4B\x5D\x20\x20"
                             "\x83\x74\x83\x46\x83\x8B\x83\x7E\x8F\x80\x88\xCA\x5B\x65\x56\x5D\x20\x20"
                             "\x93\x64\x8E\x71\x96\xA7\x93\x78\x5B\x63\x6D\x5E\x2D\x33\x5D\x20\x20"
                             "\x90\xB3\x8D\x45\x96\xA7\x93\x78\x5B\x63\x6D\x5E\x2D\x33\x5D\x20\x20"
                             "\x83\x47\x83\x6C\x83\x8B\x83\x4D\x81\x5B\x83\x4D\x83\x83\x83\x62\x83\x76\x5B\x65\x56\x5D";

static double bounded_exp(double x)
{
    return x >= EXP_OVERFLOW ? HUGE_VAL : x <= EXP_UNDERFLOW ? 0.0 : exp(x);
}

struct row {
    double ef, n, p;
};

static struct row solve(double T, double ec, double ed, double ea, double nc, double nv)
{
    const double kt = BOLTZMANN_K * T;
    double hi = ec, lo = 0.0;
    for (;;) {
        const double ef = (hi + lo) * 0.5;
        const double na_minus = Na / (bounded_exp((ea - ef) / kt) + 1.0);
        const double nd_plus = Nd / (bounded_exp((ef - ed) / kt) + 1.0);
        const double n = nc * bounded_exp(-(ec - ef) / kt);
        const double p = nv * bounded_exp(-ef / kt);
        const double balance = ((n + na_minus) - p) - nd_plus;
        const int on_bound = ef == hi || ef == lo;
        if (balance >= 0.0)
            hi = ef;
        else
            lo = ef;
        if (fabs(balance) < TOLERANCE || on_bound) {
            struct row r = {ef, n, p};
            return r;
        }
    }
}

int main(void)
{
    static char text[128 * 1024];
    int len = snprintf(text, sizeof text, "%s\r\n", Header);
    const double nc_factor = 4.83e15 * sqrt(0.33 * 0.33 * 0.33);
    const double nv_factor = 4.83e15 * sqrt(0.55 * 0.55 * 0.55);
    for (double T = 10.0; T <= 1000.0; T += 1.0) {
        const double eg = 1.17 - 0.000473 * (T * T) / (T + 636.0);
        const double root_t3 = sqrt(T * T * T);
        const struct row r = solve(T, eg, eg - 0.001 * DeltaEd, 0.001 * DeltaEa, nc_factor * root_t3, nv_factor * root_t3);
        len += snprintf(text + len, sizeof text - (size_t)len, "%.6g            %.6g          %.6g          %.6g         %.6g\r\n",
                        T, r.ef, r.n, r.p, eg);
    }
    return fwrite(text, 1, (size_t)len, stdout) == (size_t)len ? 0 : 1;
}
