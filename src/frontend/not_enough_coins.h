#pragma once
// The front end's answer to a coin purchase the balance does not cover: the "Not enough
// coins" box, whose BUY COIN button opens the shop panel on its coin tab.
void ShowNotEnoughCoins();
