CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    login_id TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT NOT NULL,
    captain_name TEXT UNIQUE COLLATE NOCASE,
    banned INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    last_login_at INTEGER NOT NULL DEFAULT 0,
    last_model TEXT NOT NULL DEFAULT '',
    vip_level INTEGER NOT NULL, level INTEGER NOT NULL, exp INTEGER NOT NULL,
    gold INTEGER NOT NULL, mineral INTEGER NOT NULL, crew_cost_max INTEGER NOT NULL,
    fuel INTEGER NOT NULL, fuel_max INTEGER NOT NULL, fuel_can INTEGER NOT NULL,
    crew_max INTEGER NOT NULL, ship_max INTEGER NOT NULL,
    league INTEGER NOT NULL, score INTEGER NOT NULL,
    battle_count INTEGER NOT NULL, win_count INTEGER NOT NULL, lose_count INTEGER NOT NULL,
    weapon0 INTEGER NOT NULL, weapon1 INTEGER NOT NULL, weapon2 INTEGER NOT NULL,
    weapon3 INTEGER NOT NULL, weapon4 INTEGER NOT NULL, weapon5 INTEGER NOT NULL,
    repair_anchor INTEGER NOT NULL, fuel_anchor INTEGER NOT NULL
);
CREATE INDEX accounts_league ON accounts(league, score);

CREATE TABLE cards (
    card_no INTEGER PRIMARY KEY AUTOINCREMENT,
    owner INTEGER NOT NULL REFERENCES accounts(id),
    place INTEGER NOT NULL DEFAULT 0,
    character INTEGER NOT NULL, class INTEGER NOT NULL, cannon INTEGER NOT NULL,
    formation INTEGER NOT NULL, gender INTEGER NOT NULL,
    enchant_max INTEGER NOT NULL, enchant INTEGER NOT NULL, enchant_exp INTEGER NOT NULL,
    level_max INTEGER NOT NULL, level INTEGER NOT NULL, exp INTEGER NOT NULL,
    s0 INTEGER NOT NULL, s1 INTEGER NOT NULL, s2 INTEGER NOT NULL, s3 INTEGER NOT NULL,
    s4 INTEGER NOT NULL, s5 INTEGER NOT NULL, s6 INTEGER NOT NULL, s7 INTEGER NOT NULL,
    s8 INTEGER NOT NULL, s9 INTEGER NOT NULL, s10 INTEGER NOT NULL, s11 INTEGER NOT NULL,
    s12 INTEGER NOT NULL, s13 INTEGER NOT NULL, s14 INTEGER NOT NULL, s15 INTEGER NOT NULL,
    s16 INTEGER NOT NULL, s17 INTEGER NOT NULL
);
CREATE INDEX cards_owner ON cards(owner, place);

CREATE TABLE ships (
    ship_no INTEGER PRIMARY KEY AUTOINCREMENT,
    owner INTEGER NOT NULL REFERENCES accounts(id),
    type INTEGER NOT NULL, in_use INTEGER NOT NULL,
    hp0 INTEGER NOT NULL, hp1 INTEGER NOT NULL, hp2 INTEGER NOT NULL,
    ev0 INTEGER NOT NULL, ev1 INTEGER NOT NULL, ev2 INTEGER NOT NULL,
    bonus_gun1 INTEGER NOT NULL, bonus_gun2 INTEGER NOT NULL,
    bonus_value1 INTEGER NOT NULL, bonus_value2 INTEGER NOT NULL
);
CREATE INDEX ships_owner ON ships(owner);

CREATE TABLE gifts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account INTEGER NOT NULL REFERENCES accounts(id),
    kind INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    value INTEGER NOT NULL DEFAULT 0,
    name TEXT NOT NULL,
    description TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    taken_at INTEGER
);
CREATE INDEX gifts_waiting ON gifts(account, taken_at);

CREATE TABLE battles (
    account INTEGER PRIMARY KEY REFERENCES accounts(id),
    state INTEGER NOT NULL,
    opponent INTEGER NOT NULL,
    opponent_name TEXT NOT NULL,
    enemy_max_hp INTEGER NOT NULL,
    started_at INTEGER NOT NULL,
    won INTEGER NOT NULL DEFAULT 0,
    box_pending INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE enchant_results (
    card_no INTEGER PRIMARY KEY,
    account INTEGER NOT NULL REFERENCES accounts(id),
    levels INTEGER NOT NULL,
    g0 INTEGER NOT NULL, g1 INTEGER NOT NULL, g2 INTEGER NOT NULL,
    g3 INTEGER NOT NULL, g4 INTEGER NOT NULL, g5 INTEGER NOT NULL
);

CREATE TABLE listings (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    card_no INTEGER NOT NULL REFERENCES cards(card_no),
    seller INTEGER NOT NULL REFERENCES accounts(id),
    buyer INTEGER,
    price INTEGER NOT NULL,
    state INTEGER NOT NULL,
    listed_at INTEGER NOT NULL,
    sold_at INTEGER,
    proceeds_taken INTEGER NOT NULL DEFAULT 0,
    delivered INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX listings_state ON listings(state, price);
CREATE INDEX listings_seller ON listings(seller, state);
CREATE INDEX listings_buyer ON listings(buyer, delivered);
CREATE INDEX listings_card ON listings(card_no);

CREATE TABLE devices (
    udid TEXT PRIMARY KEY,
    push_key TEXT NOT NULL,
    account INTEGER,
    updated_at INTEGER NOT NULL
);

CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
