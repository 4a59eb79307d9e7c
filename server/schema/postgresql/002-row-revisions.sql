-- Every full-row write of an account, card, ship or listing names the revision it read and
-- counts it up, so a write made from a copy that another connection has changed since
-- changes nothing and the request runs again on what is stored. `logins` counts an account's
-- logins: the newest login of an account is the one that stays connected.
ALTER TABLE accounts ADD COLUMN rev BIGINT NOT NULL DEFAULT 0;
ALTER TABLE accounts ADD COLUMN logins BIGINT NOT NULL DEFAULT 0;
ALTER TABLE cards ADD COLUMN rev BIGINT NOT NULL DEFAULT 0;
ALTER TABLE ships ADD COLUMN rev BIGINT NOT NULL DEFAULT 0;
ALTER TABLE listings ADD COLUMN rev BIGINT NOT NULL DEFAULT 0;
