#!/usr/bin/env python3
"""Derives the income-tax rate tables of the sample database.

The state file holds, for every US state and Canadian province, the effective
income-tax rate at each of eighteen earnings limits, and two family tables
(US federal, Canadian federal) for family sizes 1 to 8. This script turns the
simplified 2024 schedules below into those rates and writes
data/source/state_income_tax.csv and data/source/family_tax.csv. Sample data:
standard deductions and the main credits only.

    python3 tools/datagen/derive_tax_tables.py
"""
import csv
import os

LIMITS = [10000, 24000, 36000, 48000, 60000, 72000, 84000, 96000, 100000, 200000,
          300000, 400000, 500000, 600000, 700000, 800000, 900000, 999999]
OUT = os.path.join(os.path.dirname(__file__), '..', '..', 'data', 'source')


def brackets(income, table):
    """table: [(upper limit or None, rate %)], taxed progressively."""
    tax, lower = 0.0, 0.0
    for upper, rate in table:
        if income <= lower:
            break
        top = income if upper is None else min(income, upper)
        tax += (top - lower) * rate / 100
        if upper is None:
            break
        lower = upper
    return tax


# US states, married couple with two children: (deduction and exemptions, schedule).
US_STATES = {
    'AL': (12500, [(1000, 2), (6000, 4), (None, 5)]),
    'AK': (0, [(None, 0)]),
    'AZ': (29200, [(None, 2.5)]),
    'AR': (4540, [(5099, 0), (10299, 2), (14699, 3), (24299, 3.4), (None, 3.9)]),
    'CA': (10726, [(21512, 1), (50998, 2), (80490, 4), (111732, 6), (141212, 8), (721318, 9.3),
                   (865574, 10.3), (1000000, 11.3), (1442628, 12.3), (None, 13.3)]),
    'CO': (29200, [(None, 4.25)]),
    'CT': (24000, [(20000, 2), (100000, 4.5), (200000, 5.5), (400000, 6), (500000, 6.5),
                   (1000000, 6.9), (None, 6.99)]),
    'DE': (6500, [(2000, 0), (5000, 2.2), (10000, 3.9), (20000, 4.8), (25000, 5.2), (60000, 5.55),
                  (None, 6.6)]),
    'DC': (29200, [(10000, 4), (40000, 6), (60000, 6.5), (250000, 8.5), (500000, 9.25),
                   (1000000, 9.75), (None, 10.75)]),
    'FL': (0, [(None, 0)]),
    'GA': (13400, [(None, 5.39)]),
    'HI': (8976, [(4800, 1.4), (9600, 3.2), (19200, 5.5), (28800, 6.4), (38400, 6.8), (48000, 7.2),
                  (72000, 7.6), (96000, 7.9), (300000, 8.25), (350000, 9), (400000, 10), (None, 11)]),
    'ID': (29200, [(None, 5.8)]),
    'IL': (11100, [(None, 4.95)]),
    'IN': (7000, [(None, 3.05)]),
    'IA': (29200, [(12420, 4.4), (62100, 4.82), (None, 5.7)]),
    'KS': (17000, [(30000, 3.1), (60000, 5.25), (None, 5.7)]),
    'KY': (6320, [(None, 4)]),
    'LA': (11000, [(25000, 1.85), (100000, 3.5), (None, 4.25)]),
    'ME': (49200, [(52100, 5.8), (123250, 6.75), (None, 7.15)]),
    'MD': (17650, [(1000, 2), (2000, 3), (3000, 4), (150000, 4.75), (175000, 5), (225000, 5.25),
                   (300000, 5.5), (None, 5.75)]),
    'MA': (10800, [(1053750, 5), (None, 9)]),
    'MI': (22400, [(None, 4.25)]),
    'MN': (39250, [(47620, 5.35), (189180, 6.8), (330410, 7.85), (None, 9.85)]),
    'MS': (19600, [(10000, 0), (None, 4.7)]),
    'MO': (29200, [(1273, 0), (2546, 2), (3819, 2.5), (5092, 3), (6365, 3.5), (7638, 4), (8911, 4.5),
                   (None, 4.8)]),
    'MT': (29200, [(41000, 4.7), (None, 5.9)]),
    'NE': (15800, [(7770, 2.46), (46690, 3.51), (75210, 5.01), (None, 5.84)]),
    'NV': (0, [(None, 0)]),
    'NH': (0, [(None, 0)]),
    'NJ': (5000, [(20000, 1.4), (50000, 1.75), (70000, 2.45), (80000, 3.5), (150000, 5.525),
                  (500000, 6.37), (1000000, 8.97), (None, 10.75)]),
    'NM': (37200, [(8000, 1.7), (16000, 3.2), (24000, 4.7), (315000, 4.9), (None, 5.9)]),
    'NY': (18050, [(17150, 4), (23600, 4.5), (27900, 5.25), (161550, 5.5), (323200, 6),
                   (2155350, 6.85), (None, 9.65)]),
    'NC': (25500, [(None, 4.5)]),
    'ND': (29200, [(73500, 0), (275100, 1.95), (None, 2.5)]),
    'OH': (9600, [(26050, 0), (100000, 2.75), (None, 3.5)]),
    'OK': (16700, [(2000, 0.25), (5000, 0.75), (7500, 1.75), (9800, 2.75), (12200, 3.75), (None, 4.75)]),
    'OR': (5495, [(8600, 4.75), (21500, 6.75), (250000, 8.75), (None, 9.9)]),
    'PA': (0, [(None, 3.07)]),
    'RI': (40600, [(77450, 3.75), (176050, 4.75), (None, 5.99)]),
    'SC': (38420, [(3460, 0), (17330, 3), (None, 6.2)]),
    'SD': (0, [(None, 0)]),
    'TN': (0, [(None, 0)]),
    'TX': (0, [(None, 0)]),
    'UT': (25000, [(None, 4.55)]),
    'VT': (34000, [(79950, 3.35), (193300, 6.6), (294600, 7.6), (None, 8.75)]),
    'VA': (19720, [(3000, 2), (5000, 3), (17000, 5), (None, 5.75)]),
    'WA': (0, [(None, 0)]),
    'WV': (8000, [(10000, 2.36), (25000, 3.15), (40000, 3.54), (60000, 4.72), (None, 5.12)]),
    'WI': (14800, [(19090, 3.5), (38190, 4.4), (420420, 5.3), (None, 7.65)]),
    'WY': (0, [(None, 0)]),
}
# 2023 resident population in thousands, the weights of the national row.
US_POP = {'AL': 5108, 'AK': 733, 'AZ': 7431, 'AR': 3067, 'CA': 38965, 'CO': 5877, 'CT': 3617,
          'DE': 1031, 'DC': 678, 'FL': 22610, 'GA': 11029, 'HI': 1435, 'ID': 1964, 'IL': 12549,
          'IN': 6862, 'IA': 3207, 'KS': 2940, 'KY': 4526, 'LA': 4573, 'ME': 1395, 'MD': 6180,
          'MA': 7001, 'MI': 10037, 'MN': 5737, 'MS': 2939, 'MO': 6196, 'MT': 1132, 'NE': 1978,
          'NV': 3194, 'NH': 1402, 'NJ': 9290, 'NM': 2114, 'NY': 19571, 'NC': 10835, 'ND': 783,
          'OH': 11785, 'OK': 4053, 'OR': 4233, 'PA': 12961, 'RI': 1095, 'SC': 5373, 'SD': 919,
          'TN': 7126, 'TX': 30503, 'UT': 3417, 'VT': 647, 'VA': 8715, 'WA': 7812, 'WV': 1770,
          'WI': 5911, 'WY': 584}

# Canadian provinces: (basic personal amount, schedule) in Canadian dollars.
CA_PROV = {
    'AB': (21885, [(148269, 10), (177922, 12), (237230, 13), (355845, 14), (None, 15)]),
    'BC': (12580, [(47937, 5.06), (95875, 7.7), (110076, 10.5), (133664, 12.29), (181232, 14.7),
                   (252752, 16.8), (None, 20.5)]),
    'MB': (15780, [(47000, 10.8), (100000, 12.75), (None, 17.4)]),
    'NB': (13044, [(49958, 9.4), (99916, 14), (185064, 16), (None, 19.5)]),
    'NL': (10818, [(43198, 8.7), (86395, 14.5), (154244, 15.8), (215943, 17.8), (275870, 19.8),
                   (551739, 20.8), (1103478, 21.3), (None, 21.8)]),
    'NS': (8481, [(29590, 8.79), (59180, 14.95), (93000, 16.67), (150000, 17.5), (None, 21)]),
    'ON': (12399, [(51446, 5.05), (102894, 9.15), (150000, 11.16), (220000, 12.16), (None, 13.16)]),
    'PE': (13500, [(32656, 9.65), (64313, 13.63), (105000, 16.65), (140000, 18), (None, 18.75)]),
    'QC': (18056, [(51780, 14), (103545, 19), (126000, 24), (None, 25.75)]),
    'SK': (18491, [(52057, 10.5), (148734, 12.5), (None, 14.5)]),
    'NT': (17373, [(50597, 5.9), (101198, 8.6), (164525, 12.2), (None, 14.05)]),
    'NU': (18767, [(53268, 4), (106537, 7), (173205, 9), (None, 11.5)]),
    'YT': (15705, [(55867, 6.4), (111733, 9), (173205, 10.9), (500000, 12.8), (None, 15)]),
}
CA_POP = {'AB': 4695, 'BC': 5520, 'MB': 1455, 'NB': 834, 'NL': 538, 'NS': 1058, 'ON': 15608,
          'PE': 173, 'QC': 8874, 'SK': 1209, 'NT': 45, 'NU': 40, 'YT': 45}
CAD_PER_USD = 1.43


def ca_provincial(prov, cad):
    bpa, table = CA_PROV[prov]
    tax = max(0.0, brackets(cad, table) - bpa * table[0][1] / 100)
    if prov == 'ON':  # surtax and health premium
        tax += max(0, tax - 5554) * 0.20 + max(0, tax - 7108) * 0.36
        tax += min(900, max(0, cad - 20000) * 0.06)
    return tax


US_FED = [(11600, 10), (47150, 12), (100525, 22), (191950, 24), (243725, 32), (609350, 35), (None, 37)]


def us_federal(e, size):
    joint = size >= 2
    kids = max(0, size - 2)
    ded = 29200 if joint else 14600
    table = [(None if u is None else (u * 2 if joint and u < 600000 else (731200 if joint else u)), r)
             for u, r in US_FED]
    tax = brackets(max(0.0, e - ded), table)
    credit = 2000 * kids
    credit = max(0.0, credit - max(0.0, e - (400000 if joint else 200000)) * 0.05)
    refundable = min(1700 * kids, max(0.0, e - 2500) * 0.15, credit)
    tax = tax - credit if tax >= credit else -min(refundable, credit - tax)
    fica = 0.062 * min(e, 168600) + 0.0145 * e + 0.009 * max(0.0, e - (250000 if joint else 200000))
    return tax + fica


def ca_federal(e_usd, size):
    cad = e_usd * CAD_PER_USD
    table = [(55867, 15), (111733, 20.5), (173205, 26), (246752, 29), (None, 33)]
    credits = 15705 * (2 if size >= 2 else 1) * 0.15
    tax = max(0.0, brackets(cad, table) - credits)
    cpp = 0.0595 * max(0.0, min(cad, 68500) - 3500) + 0.04 * max(0.0, min(cad, 73200) - 68500)
    ei = 0.0166 * min(cad, 63200)
    kids = max(0, size - 2)
    ccb = 0.0
    if kids:
        ccb = 7000 * kids
        r1 = {1: 0.07, 2: 0.135, 3: 0.19}.get(kids, 0.23)
        r2 = {1: 0.032, 2: 0.057, 3: 0.08}.get(kids, 0.095)
        ccb -= r1 * max(0.0, min(cad, 79087) - 36502) + r2 * max(0.0, cad - 79087)
        ccb = max(0.0, ccb)
    return (tax + cpp + ei - ccb) / CAD_PER_USD


def rates(fn):
    # Credits larger than the tax (child benefits at low earnings) are cut at
    # -20 percent: the engine floors the total at the payroll tax anyway.
    return [max(-2000, round(fn(e) / e * 10000)) for e in LIMITS]


def main():
    rows = []
    us = {st: rates(lambda e, s=st: brackets(max(0.0, e - US_STATES[s][0]), US_STATES[s][1]))
          for st in US_STATES}
    ca = {p: rates(lambda e, p=p: ca_provincial(p, e * CAD_PER_USD) / CAD_PER_USD) for p in CA_PROV}
    for st, r in sorted(us.items()):
        rows.append([st] + r)
    total = sum(US_POP.values())
    rows.append(['US'] + [round(sum(us[s][k] * US_POP[s] for s in us) / total) for k in range(18)])
    for p, r in sorted(ca.items()):
        rows.append([p] + r)
    total = sum(CA_POP.values())
    rows.append(['CN'] + [round(sum(ca[p][k] * CA_POP[p] for p in ca) / total) for k in range(18)])
    header = ['abbrev'] + [f'r{k}' for k in range(1, 19)]
    with open(os.path.join(OUT, 'state_income_tax.csv'), 'w', newline='') as f:
        w = csv.writer(f, lineterminator='\n')
        w.writerow(header)
        w.writerows(rows)
    with open(os.path.join(OUT, 'family_tax.csv'), 'w', newline='') as f:
        w = csv.writer(f, lineterminator='\n')
        w.writerow(['nation', 'family_size'] + header[1:])
        for size in range(1, 9):
            w.writerow(['US', size] + rates(lambda e: us_federal(e, size)))
        for size in range(1, 9):
            w.writerow(['CA', size] + rates(lambda e: ca_federal(e, size)))


if __name__ == '__main__':
    main()
