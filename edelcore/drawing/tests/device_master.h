// A machine code master of a few rows, as SQL for the sqlite3 program.
#pragma once

// Creates and fills the tables that both the master tests and the dialog tests read, so a changed
// row can alter expected lists in either. Several rows are there for one case: 一般 stands twice to
// test skipped repeats, GA is a symbol in both the gate and pump tables, A'B carries a quote, and
// 表のない設備 is listed without a class table. The raw string lets quotes and parentheses stand
// unescaped.
inline const char* const kDeviceMasterSql = u8R"SQL(
CREATE TABLE 設備工事種類 (名称 TEXT);
INSERT INTO 設備工事種類 VALUES ('ゲート設備'), ('ポンプ設備'), ('水門設備'), ('表のない設備');
CREATE TABLE "設備大分類_ゲート設備" (設備大分類 TEXT, "記号(設備大分類)" TEXT, 機器名 TEXT, 機器記号 TEXT, 詳細名 TEXT, 詳細記号 TEXT);
INSERT INTO "設備大分類_ゲート設備" VALUES
  ('河川用ゲート', 'GA', '扉体', 'TB', '主桁', 'MG'),
  ('河川用ゲート', 'GA', '扉体', 'TB', 'スキンプレート', 'SP'),
  ('河川用ゲート', 'GA', '開閉装置', 'KH', '電動機', 'EM'),
  ('ダム用ゲート', 'GD', '扉体', 'TB', '主桁', 'MG'),
  ('A''B', 'GQ', '引用符', 'QQ', '引用符', 'QQ');
CREATE TABLE "設備大分類_ポンプ設備" (設備大分類 TEXT, "記号(設備大分類)" TEXT, 機器名 TEXT, 機器記号 TEXT, 詳細名 TEXT, 詳細記号 TEXT);
INSERT INTO "設備大分類_ポンプ設備" VALUES ('排水ポンプ', 'GA', '主ポンプ', 'MP', '羽根車', 'IM');
CREATE TABLE 設備小分類 (名称 TEXT, 記号 TEXT);
INSERT INTO 設備小分類 VALUES ('一般', '01'), ('一般', '01'), ('特殊', '02');
CREATE TABLE 設備小分類_水門設備 (名称 TEXT, 記号 TEXT);
INSERT INTO 設備小分類_水門設備 VALUES ('水門', 'W1');
CREATE TABLE 機器名_水門設備 (機器名 TEXT, 記号 TEXT);
INSERT INTO 機器名_水門設備 VALUES ('戸当り', 'TA'), ('扉体', 'TB');
CREATE TABLE 詳細名_水門設備 (番号 INTEGER, 詳細名 TEXT, 記号 TEXT, 機器名 TEXT);
INSERT INTO 詳細名_水門設備 VALUES (1, '底部戸当り', 'BT', '戸当り'), (2, '主桁', 'MG', '扉体');
CREATE TABLE 共通施設 (設備大分類 TEXT, 記号 TEXT, 機器名 TEXT, 機器記号 TEXT, 詳細名 TEXT, 詳細記号 TEXT);
INSERT INTO 共通施設 VALUES ('電源設備', 'PW', '発電機', 'GE', '原動機', 'EN'), ('電源設備', 'PW', '発電機', 'GE', '発電機本体', 'GB'),
  ('除塵設備', 'DS', '除塵機', 'RK', 'レーキ', 'RA');
)SQL";
