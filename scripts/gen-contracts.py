#!/usr/bin/env python3
"""Writes sim/allContracts.csv: every futures product of the six Chinese
exchanges, one main-contract row each, and the delivery months listed on the
reference day below. Columns are described in docs/contracts.md.

Usage: scripts/gen-contracts.py [output path]   (default: sim/allContracts.csv)
"""
import os
import sys
from decimal import Decimal

# The day whose listed months the file shows: after the December contracts of
# the commodity exchanges and CFFEX's December index contracts have expired.
REF_YEAR, REF_MONTH = 2026, 12

ALL = list(range(1, 13))
ODD = [1, 3, 5, 7, 9, 11]

HEADER = [
    "code", "exchange", "name", "exchangeCode", "product", "productClass",
    "deliveryYear", "deliveryMonth", "maxMarketOrderVolume", "minMarketOrderVolume",
    "maxLimitOrderVolume", "minLimitOrderVolume", "multiplier", "tick", "referencePrice",
]

# (code, Chinese name, multiplier, tick, reference price, months rule)
# A months rule is either a list of calendar months (listed over the next twelve
# months from January 2027), or a callable returning (year, month) pairs.


def months_ahead(first_offset, count):
    """`count` consecutive months, the first `first_offset` months after REF_MONTH."""
    out = []
    for i in range(count):
        m = REF_MONTH + first_offset + i
        out.append((REF_YEAR + (m - 1) // 12, (m - 1) % 12 + 1))
    return out


def listed(calendar_months):
    return [ym for ym in months_ahead(1, 12) if ym[1] in calendar_months]


def gold():
    # three nearest months, then the even months within thirteen months
    near = months_ahead(1, 3)
    return near + [ym for ym in months_ahead(4, 10) if ym[1] % 2 == 0]


def asphalt():
    # six consecutive months, then quarter months up to twenty-four months out
    return months_ahead(1, 6) + [ym for ym in months_ahead(7, 18) if ym[1] % 3 == 0]


def energy_consecutive():
    # twelve consecutive months; these expire on the last trading day of the
    # month before delivery, so January 2027 still trades until 31 December
    return months_ahead(1, 12)


def crude():
    return energy_consecutive() + [ym for ym in months_ahead(14, 22) if ym[1] % 3 == 0]


def freight():
    # even months, the current December one still trading until its last Monday
    return [ym for ym in months_ahead(0, 12) if ym[1] % 2 == 0]


def index_futures():
    # current month gone: next three months and the next quarter month after them
    return months_ahead(1, 3) + [(2027, 6)]


def bond_futures():
    return [(2027, 3), (2027, 6), (2027, 9)]


EXCHANGES = {
    "SHFE": dict(volumes=(500, 1, 500, 1), products=[
        ("cu", "铜", 5, "10", "86000", ALL),
        ("al", "铝", 5, "5", "21000", ALL),
        ("zn", "锌", 5, "5", "22500", ALL),
        ("pb", "铅", 5, "5", "17000", ALL),
        ("ni", "镍", 1, "10", "120000", ALL),
        ("sn", "锡", 1, "10", "290000", ALL),
        ("ao", "氧化铝", 20, "1", "2800", ALL),
        ("ad", "铸造铝合金", 10, "5", "20500", ALL),
        ("au", "黄金", 1000, "0.02", "950.00", gold),
        ("ag", "白银", 15, "1", "12000", ALL),
        ("rb", "螺纹钢", 10, "1", "3100", ALL),
        ("wr", "线材", 10, "1", "3400", ALL),
        ("hc", "热轧卷板", 10, "1", "3300", ALL),
        ("ss", "不锈钢", 5, "5", "12800", ALL),
        ("fu", "燃料油", 10, "1", "2800", energy_consecutive),
        ("bu", "石油沥青", 10, "1", "3300", asphalt),
        ("ru", "天然橡胶", 10, "5", "15000", [1, 3, 4, 5, 6, 7, 8, 9, 10, 11]),
        ("br", "丁二烯橡胶", 5, "5", "11500", ALL),
        ("sp", "纸浆", 10, "2", "5200", ALL),
        ("op", "胶版印刷纸", 40, "2", "4200", ALL),
    ]),
    "INE": dict(volumes=(500, 1, 500, 1), products=[
        ("sc", "原油", 1000, "0.1", "470.0", crude),
        ("lu", "低硫燃料油", 10, "1", "3200", energy_consecutive),
        ("nr", "20号胶", 10, "5", "12500", ALL),
        ("bc", "国际铜", 5, "10", "76000", ALL),
        ("ec", "集运指数（欧线）", 50, "0.1", "1600.0", freight),
    ]),
    "DCE": dict(volumes=(1000, 1, 1000, 1), products=[
        ("a", "豆一", 10, "1", "4000", ODD),
        ("b", "豆二", 10, "1", "3600", ALL),
        ("m", "豆粕", 10, "1", "2900", [1, 3, 5, 7, 8, 9, 11, 12]),
        ("y", "豆油", 10, "2", "8200", [1, 3, 5, 7, 8, 9, 11, 12]),
        ("p", "棕榈油", 10, "2", "8800", ALL),
        ("c", "玉米", 10, "1", "2200", ODD),
        ("cs", "玉米淀粉", 10, "1", "2500", ODD),
        ("jd", "鸡蛋", 10, "1", "3200", ALL),
        ("lh", "生猪", 16, "5", "12000", ODD),
        ("l", "聚乙烯", 5, "1", "7000", ALL),
        ("pp", "聚丙烯", 5, "1", "6700", ALL),
        ("v", "聚氯乙烯", 5, "1", "4800", ALL),
        ("eg", "乙二醇", 10, "1", "4000", ALL),
        ("eb", "苯乙烯", 5, "1", "6800", ALL),
        ("pg", "液化石油气", 20, "1", "4300", ALL),
        ("j", "焦炭", 100, "0.5", "1650.0", ALL),
        ("jm", "焦煤", 60, "0.5", "1150.0", ALL),
        ("i", "铁矿石", 100, "0.5", "780.0", ALL),
        ("fb", "纤维板", 10, "0.5", "1300.0", ALL),
        ("bb", "胶合板", 500, "0.05", "140.00", ALL),
        ("rr", "粳米", 10, "1", "3500", ALL),
        ("lg", "原木", 90, "0.5", "800.0", ODD),
        ("bz", "纯苯", 30, "1", "5800", ALL),
    ]),
    "CZCE": dict(volumes=(200, 1, 1000, 1), products=[
        ("WH", "强麦", 20, "1", "2500", ODD),
        ("PM", "普麦", 50, "1", "2500", ODD),
        ("RI", "早籼稻", 20, "1", "2600", ODD),
        ("LR", "晚籼稻", 20, "1", "2700", ODD),
        ("JR", "粳稻", 20, "1", "2800", ODD),
        ("CF", "棉花", 5, "5", "13500", ODD),
        ("CY", "棉纱", 5, "5", "19500", ALL),
        ("SR", "白糖", 10, "1", "5400", ODD),
        ("OI", "菜籽油", 10, "1", "9500", ODD),
        ("RM", "菜籽粕", 10, "1", "2400", [1, 3, 5, 7, 8, 9, 11]),
        ("RS", "油菜籽", 10, "1", "5500", [7, 8, 9, 11]),
        ("TA", "精对苯二甲酸", 5, "2", "4700", ALL),
        ("MA", "甲醇", 10, "1", "2300", ALL),
        ("FG", "玻璃", 20, "1", "1100", ALL),
        ("SA", "纯碱", 20, "1", "1250", ALL),
        ("UR", "尿素", 20, "1", "1650", ALL),
        ("SF", "硅铁", 5, "2", "5600", ALL),
        ("SM", "锰硅", 5, "2", "5800", ALL),
        ("ZC", "动力煤", 100, "0.2", "800.0", ALL),
        ("AP", "苹果", 10, "1", "8500", [1, 3, 4, 5, 10, 11, 12]),
        ("CJ", "红枣", 5, "5", "10500", [1, 3, 5, 7, 9, 12]),
        ("PK", "花生", 5, "2", "7800", [1, 3, 4, 10, 11, 12]),
        ("PF", "短纤", 5, "2", "6200", ALL),
        ("SH", "烧碱", 30, "1", "2400", ALL),
        ("PX", "对二甲苯", 5, "2", "6800", ALL),
        ("PR", "瓶片", 15, "2", "5900", ALL),
        ("PL", "丙烯", 20, "1", "6300", ALL),
    ]),
    "CFFEX": dict(volumes=(10, 1, 20, 1), products=[
        ("IF", "沪深300", 300, "0.2", "4500.0", index_futures),
        ("IH", "上证50", 300, "0.2", "3000.0", index_futures),
        ("IC", "中证500", 200, "0.2", "7000.0", index_futures),
        ("IM", "中证1000", 200, "0.2", "7300.0", index_futures),
        ("TS", "2年期国债", 20000, "0.002", "102.400", bond_futures),
        ("TF", "5年期国债", 10000, "0.005", "105.800", bond_futures),
        ("T", "10年期国债", 10000, "0.005", "108.300", bond_futures),
        ("TL", "30年期国债", 10000, "0.01", "117.00", bond_futures),
    ]),
    "GFEX": dict(volumes=(1000, 1, 1000, 1), products=[
        ("si", "工业硅", 5, "5", "9000", ALL),
        ("lc", "碳酸锂", 1, "50", "75000", ALL),
        ("ps", "多晶硅", 3, "5", "52000", ALL),
        ("pt", "铂", 1000, "0.05", "430.00", ALL),
        ("pd", "钯", 1000, "0.05", "380.00", ALL),
    ]),
}

# CFFEX's bond futures have larger order limits than its index futures.
BOND_VOLUMES = (30, 1, 50, 1)


def contract_code(exchange, product, year, month):
    if exchange == "CZCE":  # one year digit
        return f"{product}{year % 10}{month:02d}"
    return f"{product}{year % 100:02d}{month:02d}"


def contract_name(exchange, product, name, code):
    digits = code[len(product):]
    if exchange == "CFFEX" and product in ("IF", "IH", "IC", "IM"):
        return f"{name}股指{digits}"
    return f"{name}{digits}"


def rows():
    for exchange, listing in EXCHANGES.items():
        for product, name, mult, tick, ref, rule in listing["products"]:
            if Decimal(ref) % Decimal(tick) != 0:
                raise SystemExit(f"{product}: reference price {ref} is off the tick {tick}")
            volumes = BOND_VOLUMES if product in ("TS", "TF", "T", "TL") else listing["volumes"]
            vol = [str(v) for v in volumes]
            main_code = product + ("999" if exchange == "CZCE" else "9999")
            yield [main_code, exchange, f"{name}主连", "", product, "1", "", "", *vol,
                   str(mult), tick, ref]
            months = rule() if callable(rule) else listed(rule)
            for year, month in months:
                code = contract_code(exchange, product, year, month)
                yield [code, exchange, contract_name(exchange, product, name, code), code, product,
                       "1", str(year), str(month), *vol, str(mult), tick, ref]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "sim", "allContracts.csv")
    lines = [",".join(HEADER)]
    seen = set()
    for row in rows():
        assert len(row) == len(HEADER) and all("," not in f for f in row), row
        assert row[0] not in seen, row[0]
        seen.add(row[0])
        lines.append(",".join(row))
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{out}: {len(lines) - 1} rows")


if __name__ == "__main__":
    main()
