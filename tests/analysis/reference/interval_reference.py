#!/usr/bin/env python3
"""Independent reference for the 95 % confidence intervals of unknowns.

Reads the JSON that `kestrine-cli analyze --format json` prints and works out,
from the fitted points and parameters alone, each unknown's interval: the
covariance from the weighted normal matrix (of the free parameters, where
some are held on a bound), the t quantile by integrating the
t density, and the band's crossings by a dense scan and bisection. Plain
Python (no NumPy), so that it runs anywhere; the pinned numbers in
ConcentrationIntervalTest.cpp were produced with it.

    kestrine-cli analyze demo.kestrine --format json | python3 interval_reference.py
"""
import json
import math
import sys


def model_fn(model, x, p):
    if model == "linear":
        return p[0] * x + p[1]
    if model == "quadratic":
        return p[0] * x * x + p[1] * x + p[2]
    a, b, c, d = p[:4]
    if x <= 0:
        return a
    s = (x / c) ** b
    if model == "fourPL":
        return d + (a - d) / (1 + s)
    return d + (a - d) * (1 + s) ** (-p[4])


def gradient(model, x, p):
    # Central differences with a relative step: independent of the analytic Jacobian.
    g = []
    for i in range(len(p)):
        h = 1e-6 * max(abs(p[i]), 1e-12)
        up = list(p)
        dn = list(p)
        up[i] += h
        dn[i] -= h
        g.append((model_fn(model, x, up) - model_fn(model, x, dn)) / (2 * h))
    return g


def invert(m):
    # Gauss-Jordan with partial pivoting.
    n = len(m)
    a = [list(row) + [1.0 if i == j else 0.0 for j in range(n)] for i, row in enumerate(m)]
    for col in range(n):
        piv = max(range(col, n), key=lambda r: abs(a[r][col]))
        a[col], a[piv] = a[piv], a[col]
        pv = a[col][col]
        a[col] = [v / pv for v in a[col]]
        for r in range(n):
            if r != col:
                f = a[r][col]
                a[r] = [v - f * w for v, w in zip(a[r], a[col])]
    return [row[n:] for row in a]


def t_cdf(t, nu):
    # Simpson integration of the t density from 0 to |t|.
    c = math.exp(math.lgamma((nu + 1) / 2) - math.lgamma(nu / 2)) / math.sqrt(nu * math.pi)
    pdf = lambda u: c * (1 + u * u / nu) ** (-(nu + 1) / 2)
    n = 20000
    h = abs(t) / n
    s = pdf(0) + pdf(abs(t))
    for i in range(1, n):
        s += (4 if i % 2 else 2) * pdf(i * h)
    area = s * h / 3
    return 0.5 + area if t >= 0 else 0.5 - area


def t_quantile(p, nu):
    lo, hi = 0.0, 100.0
    for _ in range(80):
        mid = (lo + hi) / 2
        if t_cdf(mid, nu) < p:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def variance_factor(scheme, x, f):
    v = {"none": 1.0, "1/y": f, "1/y2": f * f, "1/yhat2": f * f, "1/x": x, "1/x2": x * x}.get(scheme, 1.0)
    return v if v > 0 else 0.0


def main():
    result = json.load(sys.stdin)
    fit = result["fit"]
    model = fit["modelId"]
    p = fit["params"]
    xs, ys, ws = fit["xs"], fit["ys"], fit["weights"]
    chi2 = sum(w * (y - model_fn(model, x, p)) ** 2 for x, y, w in zip(xs, ys, ws))
    # A parameter held on a bound is fixed: the covariance is that of the
    # others, its row and column zero, on N − (free parameters) degrees of freedom.
    held = {fit["paramNames"].index(hit["param"]) for hit in fit.get("atBounds", [])}
    free = [i for i in range(len(p)) if i not in held]
    nu = len(xs) - len(free)
    s2 = chi2 / nu
    normal = [[sum(w * gradient(model, x, p)[i] * gradient(model, x, p)[j] for x, w in zip(xs, ws))
               for j in free] for i in free]
    inverse = invert(normal)
    cov = [[0.0] * len(p) for _ in p]
    for a, i in enumerate(free):
        for b, j in enumerate(free):
            cov[i][j] = s2 * inverse[a][b]
    t = t_quantile(0.975, nu)
    lo, hi = result["calibratedRange"]
    logistic = model in ("fourPL", "fivePL")

    def excess(x, y, n):
        f = model_fn(model, x, p)
        g = gradient(model, x, p)
        mean_var = sum(g[i] * cov[i][j] * g[j] for i in range(len(p)) for j in range(len(p)))
        var = s2 * variance_factor(fit["weightingScheme"], x, f) / n + mean_var
        return abs(f - y) - t * math.sqrt(max(var, 0.0))

    def crossing(y, xhat, n, direction):
        # Dense scan outward from the estimate, then bisection.
        steps = 4000
        if logistic:
            reach = math.log(1e8)
            span = math.log(hi / (lo if lo > 0 else min(x for x in xs if x > 0)))
            to_x = lambda k: xhat * math.exp(direction * span * k / 400.0)
            limit = int(reach * 400 / span) + 800
        else:
            span = hi - lo
            to_x = lambda k: xhat + direction * span * k / 400.0
            limit = steps
        inside = xhat
        for k in range(1, limit):
            x = to_x(k)
            if excess(x, y, n) > 0:
                a, b = inside, x
                for _ in range(200):
                    mid = math.sqrt(a * b) if logistic else (a + b) / 2
                    if mid in (a, b):
                        break
                    if excess(mid, y, n) > 0:
                        b = mid
                    else:
                        a = mid
                return (a + b) / 2
            inside = x
        return None

    for u in result["unknowns"]:
        interp = u["interp"]
        xhat = interp["interpolatedAssayUnit"]
        if interp["finalConcentration"] is None:
            print(json.dumps({"sampleId": u["sampleId"], "interval": None}))
            continue
        n = interp["replicateStats"]["n"]
        y = interp["blankCorrectedMean"]
        low = crossing(y, xhat, n, -1)
        high = crossing(y, xhat, n, +1)
        dil = u["dilutionFactor"]
        print(json.dumps({"sampleId": u["sampleId"], "t": t, "s2": s2, "n": n,
                          "lowerAssay": low, "upperAssay": high,
                          "lower": low * dil if low is not None and lo <= low <= hi else None,
                          "upper": high * dil if high is not None and lo <= high <= hi else None}))


if __name__ == "__main__":
    main()
